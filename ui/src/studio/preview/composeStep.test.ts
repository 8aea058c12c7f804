import { describe, expect, it } from "vitest";
import { initialComposeClock, planCompose, type ComposeClock, type PictureKey } from "./composeStep";

const input = {};
const key = (patch: Partial<PictureKey> = {}): PictureKey => ({
  kind: "picture",
  time: 1,
  inputs: [input],
  width: 800,
  height: 450,
  media: 0,
  frames: 0,
  ...patch,
});

/** Display frames every `displayMs`; a frame after one that composed comes `afterComposeMs` later. */
function play(seconds: number, displayMs: number, afterComposeMs: number) {
  let clock: ComposeClock = initialComposeClock();
  let now = 0;
  let composed = false;
  const slots: number[] = [];
  while (now < seconds * 1000) {
    now += composed ? afterComposeMs : displayMs;
    const t = now / 1000;
    const slot = Math.floor(t * 30);
    const decision = planCompose(clock, key({ time: t, frames: slot }), { playing: true, slot, nowMs: now });
    clock = decision.clock;
    composed = decision.compose;
    if (composed) slots.push(slot);
  }
  return slots;
}

describe("planCompose", () => {
  it("paused with nothing changing composes once, then not again for 100 display frames", () => {
    let clock = initialComposeClock();
    const composes: number[] = [];
    for (let i = 0; i <= 100; i++) {
      const d = planCompose(clock, key(), { playing: false, slot: 30, nowMs: i * 16.7 });
      clock = d.clock;
      if (d.compose) composes.push(i);
    }
    expect(composes).toEqual([0]);
  });

  it.each<[string, Partial<PictureKey>]>([
    ["the time", { time: 2 }],
    ["an input", { inputs: [{}] }],
    ["the canvas size", { width: 1296, height: 729 }],
    ["the edit mode", { kind: "crop" }],
    ["a picture that loads", { media: 1 }],
    ["a new video frame", { frames: 1 }],
  ])("a change of %s composes exactly once more", (_, patch) => {
    let clock = initialComposeClock();
    const composes: number[] = [];
    for (let i = 0; i < 60; i++) {
      const d = planCompose(clock, key(i >= 20 ? patch : {}), { playing: false, slot: 30, nowMs: i * 16.7 });
      clock = d.clock;
      if (d.compose) composes.push(i);
    }
    expect(composes).toEqual([0, 20]);
  });

  it.each([
    // A compose that fits in a display frame: every display frame composes.
    ["fast", 1000 / 60, 1000 / 60, 55],
    // One longer than a display frame, its next frame as soon as it ends: one compose per output frame, still near 30 a second.
    ["slow", 1000 / 60, 24, 25],
    // One that takes three display frames: never two in one output frame.
    ["very slow", 1000 / 60, 3000 / 60, 18],
  ])(
    "playing with %s composes composes at most once per display frame, and per output frame once slow",
    (kind, displayMs, afterMs, least) => {
      const slots = play(3, displayMs, afterMs);
      expect(slots.length / 3).toBeGreaterThanOrEqual(least);
      if (kind !== "fast") expect(new Set(slots).size).toBe(slots.length);
    },
  );

  it("goes back to composing every display frame once composes are quick again", () => {
    let clock = initialComposeClock();
    let now = 0;
    let composed = false;
    const slow: number[] = [];
    let quick = 0;
    for (let i = 0; i < 240; i++) {
      const fast = i >= 120;
      // A display frame of 1/60 s, or 24 ms after a slow compose.
      now += composed && !fast ? 24 : 1000 / 60;
      const slot = Math.floor((now / 1000) * 30);
      const d = planCompose(clock, key({ time: now }), { playing: true, slot, nowMs: now });
      clock = d.clock;
      composed = d.compose;
      if (composed && i >= 20 && i < 120) slow.push(slot);
      if (composed && i >= 200) quick++;
    }
    expect(new Set(slow).size).toBe(slow.length);
    expect(quick).toBe(40);
  });

  it("paused, waits for a seeking element's new frame, but not for ever", () => {
    let clock = initialComposeClock();
    clock = planCompose(clock, key(), { playing: false, slot: 30, nowMs: 0 }).clock;
    const at = (i: number, seeking: boolean, time: number) => {
      const d = planCompose(clock, key({ time, frames: seeking ? 0 : 1 }), {
        playing: false,
        slot: 30,
        nowMs: i * 16.7,
        seeking,
      });
      clock = d.clock;
      return d.compose;
    };
    // A seek whose frame comes 5 display frames later composes once, with it.
    expect([1, 2, 3, 4, 5].map((i) => at(i, true, 2))).toEqual([false, false, false, false, false]);
    expect(at(6, false, 2)).toBe(true);
    // A seek that never ends still shows its time after SEEK_HOLD_MS.
    const held = Array.from({ length: 30 }, (_, i) => at(10 + i, true, 3));
    expect(held.indexOf(true)).toBe(Math.ceil(300 / 16.7));
    expect(held.filter(Boolean)).toHaveLength(1);
  });
});
