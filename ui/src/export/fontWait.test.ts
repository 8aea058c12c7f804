import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FONT_DEADLINE_MS, fontWaiter, type FontLoader } from "./fontWait";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

// Faces that load at once, after a while, or never.
function fonts(after: Record<string, number | null>): FontLoader & { loads: string[] } {
  const done = new Set<string>();
  const loads: string[] = [];
  return {
    loads,
    load(font) {
      loads.push(font);
      const ms = after[font];
      if (ms === null) return new Promise(() => {});
      return new Promise((resolve) => setTimeout(() => resolve(done.add(font)), ms));
    },
    check: (font) => done.has(font),
  };
}

describe("fontWaiter", () => {
  it("waits for every face up to the deadline, names the ones missing, and never waits for a face again", async () => {
    const set = fonts({ "700 20px Manrope": 50, "400 20px Nunito": 3_000, "800 20px Mono": null });
    const wait = fontWaiter(set);
    const wanted = ["700 20px Manrope", "400 20px Nunito", "800 20px Mono"];
    let missing: string[] | null = null;
    void wait(wanted).then((m) => (missing = m));
    await vi.advanceTimersByTimeAsync(FONT_DEADLINE_MS - 1);
    expect(missing).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(missing).toEqual(["800 20px Mono"]);
    // Asked again (the next frame): answered at once, the same way.
    expect(await wait(wanted)).toEqual(["800 20px Mono"]);
    expect(set.loads).toHaveLength(3);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("answers as soon as every face has loaded", async () => {
    const wait = fontWaiter(fonts({ a: 20, b: 40 }));
    const answer = wait(["a", "b"]);
    await vi.advanceTimersByTimeAsync(40);
    expect(await answer).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });
});
