import { describe, expect, it } from "vitest";
import { TimeLeft } from "./timing";

/** Frame times in ms: `startMs` for the first frame (the workers' start-up), then `runs` of [frames, ms each]. */
function series(startMs: number, runs: [number, number][]): number[] {
  const out = [startMs];
  for (const [frames, ms] of runs) for (let i = 0; i < frames; i++) out.push(ms);
  return out;
}

/** Each estimate shown (the loop reports every 120 ms) beside the time that was really left then. */
function shown(frameMs: number[]): { at: number; done: number; estimate: number; actual: number }[] {
  const total = frameMs.length;
  const endMs = frameMs.reduce((a, b) => a + b, 0);
  const left = new TimeLeft(total);
  const out = [];
  let now = 0;
  let lastReport = -Infinity;
  for (let done = 1; done <= total; done++) {
    now += frameMs[done - 1];
    left.frameDone(done, now);
    if (now - lastReport <= 120 && done !== total) continue;
    lastReport = now;
    const estimate = left.seconds();
    if (estimate !== null) out.push({ at: now, done, estimate, actual: (endMs - now) / 1000 });
  }
  return out;
}

describe("TimeLeft", () => {
  it.each([
    // What the desktop export does: a long first frame, a few quick ones already in flight, then steady.
    ["a slow start, then steady", series(2500, [[2100, 33]])],
    [
      "a slow start, a burst in flight, then steady",
      series(1800, [
        [6, 2],
        [900, 80],
      ]),
    ],
    [
      "a slow start, then uneven frames",
      series(
        1500,
        Array.from({ length: 400 }, (_, i): [number, number] => [3, i % 2 ? 20 : 70]),
      ),
    ],
    ["steady from the first frame", series(40, [[1000, 40]])],
  ])("%s: every estimate is within half of the time really left", (_name, frames) => {
    const estimates = shown(frames);
    expect(estimates.length).toBeGreaterThan(10);
    for (const e of estimates.slice(0, -1)) {
      expect(Math.abs(e.estimate - e.actual), `at ${e.at} ms, frame ${e.done}`).toBeLessThanOrEqual(0.5 * e.actual);
    }
  });

  it("follows a change of pace within its window, not the whole run's average", () => {
    // 60 s at 20 ms a frame, then heavier frames at 100 ms.
    const frames = series(20, [
      [3000, 20],
      [600, 100],
    ]);
    const late = shown(frames).filter((e) => e.at > 60_000 + 5000 && e.actual > 1);
    expect(late.length).toBeGreaterThan(0);
    for (const e of late) expect(Math.abs(e.estimate - e.actual)).toBeLessThanOrEqual(0.1 * e.actual);
  });

  it("gives no estimate from the first frame alone or too short a span, and none left at the end", () => {
    const left = new TimeLeft(100);
    expect(left.seconds()).toBeNull();
    left.frameDone(1, 3000);
    expect(left.seconds()).toBeNull();
    left.frameDone(5, 3100);
    expect(left.seconds()).toBeNull();
    left.frameDone(20, 3600);
    // 19 frames in 0.6 s after the first: 80 left at about 31.7 a second.
    expect(left.seconds()).toBeCloseTo(80 / (19 / 0.6), 5);
    left.frameDone(100, 6000);
    expect(left.seconds()).toBe(0);
  });
});
