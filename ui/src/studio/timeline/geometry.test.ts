import { describe, expect, it } from "vitest";
import { blockTitle, formatSpeed } from "./format";
import {
  followScroll,
  maxTicks,
  minorStep,
  moveBlock,
  packLanes,
  resizeLeft,
  resizeRight,
  rulerLabel,
  rulerStep,
  rulerTicks,
  zoomScroll,
  type DragContext,
} from "./geometry";

describe("packLanes", () => {
  it("puts overlapping blocks in two lanes and reuses lane 0 at the first's end", () => {
    const packed = packLanes([
      { start: 5, end: 8 },
      { start: 1, end: 5 },
      { start: 3, end: 6 },
    ]);
    expect(packed).toEqual({ lane: [0, 0, 1], count: 2 });
    // The row's height: 6 + lanes × 24.
    expect(6 + packed.count * 24).toBe(54);
  });

  it("counts one lane for no blocks", () => {
    expect(packLanes([])).toEqual({ lane: [], count: 1 });
  });
});

describe("ruler", () => {
  it.each([
    [100, 1, 0.25],
    [3, 30, 6],
    [1000, 0.1, 0.025],
    [300, 0.25, 0.05],
    [40, 2, 0.5],
    [1.2, 60, 12],
    [0.01, 600, 120],
  ])("at %s px/s the step is %s s with minor ticks every %s s", (m, step, minor) => {
    expect(rulerStep(m)).toBe(step);
    expect(minorStep(step)).toBeCloseTo(minor, 9);
  });

  it("labels every whole step at 3 px/s", () => {
    const { ticks } = rulerTicks(3, 90);
    expect(ticks).toHaveLength(16);
    const big = ticks.filter((t) => t.big).map((t) => rulerLabel(t.t, 30));
    expect(big).toEqual(["0:00", "0:30", "1:00", "1:30"]);
  });

  it("marks whole seconds big at 100 px/s and keeps labels 72 px apart", () => {
    const { step, ticks } = rulerTicks(100, 3);
    expect(ticks.map((t) => t.big)).toEqual([
      true,
      false,
      false,
      false,
      true,
      false,
      false,
      false,
      true,
      false,
      false,
      false,
      true,
    ]);
    expect(step * 100).toBeGreaterThanOrEqual(72);
  });

  it("caps the ticks at 4,001", () => {
    // 0.1 s steps at 1000 px/s over an hour would be 144,001 ticks.
    expect(rulerTicks(1000, 3600).ticks).toHaveLength(maxTicks);
  });

  it.each([
    [1.999999999999997, 0.1, "2.0"],
    [59.99, 0.5, "1:00.0"],
    [75.5, 0.5, "1:15.5"],
    [0.25, 0.25, "0.3"],
    [3.4, 0.1, "3.4"],
    [30, 30, "0:30"],
    [60, 30, "1:00"],
    [599.6, 1, "10:00"],
  ])("rulerLabel(%s, %s) reads %s", (t, step, text) => {
    expect(rulerLabel(t, step)).toBe(text);
  });
});

describe("texts", () => {
  it("speeds and titles", () => {
    expect([0.25, 1.5, 2, 1.333333].map(formatSpeed)).toEqual(["0.25×", "1.5×", "2×", "1.33×"]);
    expect(blockTitle(1.5, 4)).toBe("00:01.5 – 00:04.0  (2.5s)");
  });
});

describe("drags", () => {
  // 100 px/s: the snap distance is 0.07 s.
  const ctx = (points: number[], alt = false): DragContext => ({ points, m: 100, duration: 20, alt });

  it.each([
    ["start within 7 px of the playhead snaps", 5.05, 0, 2, [5], false, 5, 5],
    ["start 8 px away stays", 5.08, 0, 2, [5], false, 5.08, null],
    ["Alt never snaps", 5.05, 0, 2, [5], true, 5.05, null],
    ["end within 7 px snaps the block back by its length", 2.95, 0, 2, [5], false, 3, 5],
    ["start's snap wins when it moved no further than the end would", 4.96, 0, 2, [5, 7.01], false, 5, 5],
    ["the end's closer hit wins", 4.94, 0, 2, [5, 6.95], false, 4.95, 6.95],
    ["grab offset kept", 6.5, 1.5, 2, [], false, 5, null],
    ["clamped to the start", 0.5, 1, 2, [], false, 0, null],
    ["clamped to the end", 19.8, 0, 2, [], false, 18, null],
  ])("move: %s", (_name, pointer, grab, length, points, alt, start, mark) => {
    const r = moveBlock(pointer, grab, length, ctx(points, alt));
    expect(r.change.start).toBeCloseTo(start, 9);
    expect(r.change.end).toBeCloseTo(start + length, 9);
    expect(r.mark).toBe(mark);
  });

  it.each([
    ["right edge never below 0.25 s", "r", 2.1, 2, 2.25, null],
    ["right edge snaps", "r", 6.03, 2, 6, 6],
    ["right edge up to 30 s past the end", "r", 80, 2, 50, null],
    ["left edge never closer than 0.25 s to the end", "l", 5.9, 6, 5.75, null],
    ["left edge not below 0", "l", -1, 6, 0, null],
    ["left edge snaps", "l", 1.04, 6, 1, 1],
  ])("resize: %s", (_name, edge, pointer, fixed, value, mark) => {
    const r = edge === "r" ? resizeRight(pointer, fixed, ctx([1, 6])) : resizeLeft(pointer, fixed, ctx([1, 6]));
    expect(edge === "r" ? r.change.end : r.change.start).toBeCloseTo(value, 9);
    expect(edge === "r" ? r.change.start : r.change.end).toBeUndefined();
    expect(r.mark).toBe(mark);
  });
});

describe("scrolling", () => {
  it("keeps the content under the pointer while zooming", () => {
    // 800 px visible, zoom 2 → 2.5: the point 300 px in at scroll 400 shows fraction 700/1600.
    const scroll = zoomScroll(400, 300, 800, 2, 2.5);
    expect((scroll + 300) / (800 * 2.5)).toBeCloseTo(700 / 1600, 12);
    expect(zoomScroll(0, 100, 800, 2, 1)).toBe(0);
  });

  it.each([
    [500, 0, 800, null],
    [795, 0, 800, 795 - 160],
    [1000, 0, 800, 840],
    [100, 400, 800, 0],
  ])("playhead at %s px, scroll %s, %s px visible", (x, scroll, visible, to) => {
    expect(followScroll(x, scroll, visible)).toBe(to);
  });
});
