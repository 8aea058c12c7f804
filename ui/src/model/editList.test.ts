import { describe, expect, it } from "vitest";
import { buildEditEntries, buildEditTimeline, sectionResumeTime, type EditEntry } from "./editList";
import type { Clip } from "./elements/clip";
import { normalizeSection, type Section } from "./elements/section";

const clip = (start: number, end: number, speed = 1): Clip => ({ id: `c${start}`, start, end, speed });

function section(id: string, at: number, duration: number, extra: Record<string, unknown> = {}): Section {
  const s = normalizeSection({ id, at, duration, ...extra });
  if (!s) throw new Error("fixture section rejected");
  return s;
}

function shape(entries: EditEntry[]) {
  return entries.map((e) => (e.kind === "video" ? [e.start, e.end, e.speed] : e.insert.id));
}

describe("edit timeline of clips alone", () => {
  const tl = buildEditTimeline([clip(0, 4, 2), clip(6, 10)]);

  it("adds clip lengths at their speeds", () => {
    expect(tl.outDuration).toBe(6);
    expect(tl.starts).toEqual([0, 2]);
  });

  it.each([
    [0, 0],
    [2, 1],
    [5, 2],
    [7, 3],
    [10, 6],
    [11, 6],
    [-1, 0],
  ])("maps source %s to output %s", (t, T) => {
    expect(tl.srcToOut(t)).toBe(T);
  });

  it.each([
    [0, 0],
    [1, 2],
    [2, 4],
    [3, 7],
    [6, 10],
    [9, 10],
  ])("maps output %s to source %s", (T, t) => {
    expect(tl.outToSrc(T)).toBe(t);
  });

  it("round-trips source times inside clips and every output time", () => {
    // The instant where two clips meet maps back to the end of the earlier one.
    for (let t = 0; t <= 10; t += 0.25) {
      if (t <= 4 || t > 6) expect(tl.outToSrc(tl.srcToOut(t))).toBeCloseTo(t, 9);
    }
    expect(tl.outToSrc(tl.srcToOut(6))).toBe(4);
    for (let T = 0; T <= 6; T += 0.125) expect(tl.srcToOut(tl.outToSrc(T))).toBeCloseTo(T, 9);
  });

  it("locates output times in their entries", () => {
    expect(tl.locate(1)).toEqual({ kind: "video", t: 2 });
    expect(tl.locate(2)).toEqual({ kind: "video", t: 6 });
    expect(tl.locate(99)).toEqual({ kind: "video", t: 10 });
  });

  it("is a single instant when there is nothing to play", () => {
    const empty = buildEditTimeline([]);
    expect(empty.outDuration).toBe(0.001);
    expect([empty.srcToOut(3), empty.outToSrc(3)]).toEqual([0.001, 0]);
    expect(empty.locate(1)).toEqual({ kind: "video", t: 0 });
  });
});

describe("between sections", () => {
  it.each([
    ["pausing the video", false, [[0, 2, 1], "s", [2, 10, 1]], 13],
    ["replacing the video", true, [[0, 2, 1], "s", [5, 10, 1]], 10],
  ])("a section at 2 s of 3 s %s", (_, replace, entries, outDuration) => {
    const tl = buildEditTimeline([clip(0, 10)], [section("s", 2, 3, { replace })]);
    expect(shape(tl.entries)).toEqual(entries);
    expect(tl.outDuration).toBe(outDuration);
    expect(tl.insertSpan("s")).toEqual({ start: 2, end: 5 });
  });

  it.each([
    ["after the last clip", [clip(0, 10)], [section("s", 12, 3)], [[0, 10, 1], "s"]],
    ["in a gap, before the next clip", [clip(0, 4), clip(6, 10)], [section("s", 5, 1)], [[0, 4, 1], "s", [6, 10, 1]]],
    ["at a clip's start", [clip(0, 10)], [section("s", 0, 1)], ["s", [0, 10, 1]]],
    ["at a clip's end", [clip(0, 4), clip(6, 10)], [section("s", 4, 1)], [[0, 4, 1], "s", [6, 10, 1]]],
    [
      "replacing past its clip's end",
      [clip(0, 4, 2), clip(6, 10)],
      [section("s", 3, 5, { replace: true })],
      [[0, 3, 2], "s", [6, 10, 1]],
    ],
    ["replacing from a clip's start", [clip(0, 10)], [section("s", 0, 4, { replace: true })], ["s", [4, 10, 1]]],
    [
      "sorted by time, overlay left out",
      [clip(0, 10)],
      [section("b", 6, 1), section("o", 1, 1, { mode: "overlay" }), section("a", 3, 1)],
      [[0, 3, 1], "a", [3, 6, 1], "b", [6, 10, 1]],
    ],
  ])("a section %s", (_, clips, sections, entries) => {
    expect(shape(buildEditEntries(clips, sections))).toEqual(entries);
  });

  it("maps times around a pausing section", () => {
    const s = section("s", 2, 3);
    const tl = buildEditTimeline([clip(0, 10)], [s]);
    expect(tl.starts).toEqual([0, 2, 5]);
    expect(tl.srcToOut(2)).toBe(5);
    expect(tl.srcToOut(4)).toBe(7);
    expect(tl.outToSrc(3.5)).toBe(2);
    expect(tl.outToSrc(6)).toBe(3);
    expect(tl.locate(3.5)).toEqual({ kind: "insert", insert: s, local: 1.5 });
    expect(tl.locate(5)).toEqual({ kind: "video", t: 2 });
  });

  it("gives no span to an overlay section or an unknown id", () => {
    const tl = buildEditTimeline([clip(0, 10)], [section("o", 2, 3, { mode: "overlay" })]);
    expect(tl.outDuration).toBe(10);
    expect(tl.insertSpan("o")).toBeNull();
    expect(tl.insertSpan("x")).toBeNull();
  });

  it.each([
    [false, 10, 2],
    [true, 10, 5],
    [true, 4, 4],
  ])("resumes (replace %s, video end %s) at %s", (replace, end, want) => {
    expect(sectionResumeTime(section("s", 2, 3, { replace }), end)).toBe(want);
  });
});
