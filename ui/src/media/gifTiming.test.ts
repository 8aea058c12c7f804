import { describe, expect, it } from "vitest";
import { GIF_MAX_FRAMES, gifEnds, gifFrameAt, gifFrameMs, gifScale } from "./gifTiming";

describe("GIF timing", () => {
  it.each([
    [undefined, 100],
    [null, 100],
    [1000, 20],
    [40_000, 40],
  ])("a frame of %s µs is held %s ms", (micros, ms) => {
    expect(gifFrameMs(micros)).toBe(ms);
  });

  it.each([
    [0, 0],
    [0.0999, 0],
    [0.1, 1],
    [0.25, 2],
    [0.3, 0],
    [-0.05, 2],
    [-0.3, 0],
    [30.15, 1],
  ])("frames of 100 ms at %s s show frame %s", (t, want) => {
    expect(gifFrameAt(gifEnds([100, 100, 100]), t)).toBe(want);
  });

  it("300 frames keep their first 240 and loop over them", () => {
    const n = Math.min(GIF_MAX_FRAMES, 300);
    const ends = gifEnds(Array.from({ length: n }, () => gifFrameMs(undefined)));
    expect(ends).toHaveLength(240);
    expect(gifFrameAt(ends, 23.95)).toBe(239);
    expect(gifFrameAt(ends, 24.05)).toBe(0);
  });

  it.each([
    [1920, 1080, 240, 64e6, Math.sqrt(64e6 / (1920 * 1080 * 240))],
    [100, 100, 240, 64e6, 1],
    [100, 100, 100, 1e6, 1],
    [100, 100, 400, 1e6, 0.5],
  ])("%s × %s × %s frames in %s pixels scale by %s", (w, h, n, budget, want) => {
    expect(gifScale(w, h, n, budget)).toBeCloseTo(want, 9);
  });
});
