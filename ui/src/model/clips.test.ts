import { describe, expect, it } from "vitest";
import {
  clipsFromPauses,
  isInClips,
  nextPlayableTime,
  playbackSpeeds,
  removeClip,
  speedAt,
  splitClipAt,
  stepFrame,
  trimClips,
  wholeClip,
} from "./clips";
import { clampSpeed, type Clip } from "./elements/clip";
import { clockIds } from "./ids";

const clip = (id: string, start: number, end: number, speed = 1): Clip => ({ id, start, end, speed });
const newId = clockIds(Date.now);
const spans = (clips: { start: number; end: number }[]) => clips.map((c) => [c.start, c.end]);

describe("clip operations", () => {
  it("splits a clip at a time well inside it, with new ids and the old speed", () => {
    const list = [clip("a", 0, 10, 2), clip("b", 12, 14)];
    const split = splitClipAt(list, 5, newId);
    expect(spans(split)).toEqual([
      [0, 5],
      [5, 10],
      [12, 14],
    ]);
    expect(split.map((c) => c.speed)).toEqual([2, 2, 1]);
    expect(new Set(split.map((c) => c.id)).size).toBe(3);
    expect(split.slice(0, 2).map((c) => c.id)).not.toContain("a");
    expect(split[2]).toBe(list[1]);
  });

  it.each([[0.1], [9.85], [11], [-1]])("does not split at %s", (t) => {
    const list = [clip("a", 0, 10)];
    expect(splitClipAt(list, t, newId)).toEqual(list);
  });

  it("removes a clip but never the last one", () => {
    const one = [clip("a", 0, 10)];
    expect(removeClip(one, "a")).toEqual(one);
    expect(removeClip([...one, clip("b", 10, 12)], "a").map((c) => c.id)).toEqual(["b"]);
  });

  it("trims clips to the video, drops slivers and sorts by start", () => {
    const trimmed = trimClips([clip("b", 8, 12, 20), clip("a", -1, 3), clip("c", 9.97, 11)], 0, 10);
    expect(trimmed).toEqual([
      { start: 0, end: 3, speed: 1 },
      { start: 8, end: 10, speed: 8 },
    ]);
  });

  it("finds the speed and membership of a time with a millisecond of slack", () => {
    const list = [clip("a", 0, 4, 2), clip("b", 6, 10, 0.5)];
    expect([speedAt(list, 4.0005), speedAt(list, 5), speedAt(list, 6)]).toEqual([2, 1, 0.5]);
    expect([isInClips(list, 4.0005), isInClips(list, 4.01), isInClips(list, 5.9995)]).toEqual([true, false, true]);
  });

  it.each([
    [-1, 0],
    [2, 2],
    [4, 4],
    [5, 6],
    [10, 10],
    [10.5, null],
  ])("goes on from %s at %s", (t, want) => {
    expect(nextPlayableTime([clip("a", 0, 4), clip("b", 6, 10)], t)).toBe(want);
  });

  it.each([
    [1, 1],
    [0.1, 0.2],
    [20, 8],
    [0, 1],
    [-3, 1],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
  ])("clamps speed %s to %s", (s, want) => {
    expect(clampSpeed(s)).toBe(want);
  });

  it("offers the clip menu's speeds in order, all within the speed bounds", () => {
    expect(playbackSpeeds.map((s) => s.label)).toEqual(["0.25×", "0.5×", "0.75×", "1×", "1.5×", "2×", "4×"]);
    expect(playbackSpeeds.map((s) => clampSpeed(s.value))).toEqual([0.25, 0.5, 0.75, 1, 1.5, 2, 4]);
  });

  it("makes ids that differ on every call", () => {
    const ids = Array.from({ length: 50 }, newId);
    expect(new Set(ids).size).toBe(50);
    expect(ids.every((id) => /^c[0-9a-z]+\d+$/.test(id))).toBe(true);
    expect(wholeClip(7, newId)).toEqual([{ id: expect.stringMatching(/^c/), start: 0, end: 7, speed: 1 }]);
  });

  it("writes the source's clock in base 36 and counts, so one instant still gives new ids", () => {
    const fixed = clockIds(() => 46655);
    expect([fixed(), fixed(), fixed()]).toEqual(["czzz1", "czzz2", "czzz3"]);
  });
});

describe("clipsFromPauses", () => {
  it.each([
    [
      "one pause",
      [[3000, 5000]],
      1000,
      [
        [0, 2],
        [4, 10],
      ],
    ],
    ["pause before the first frame", [[200, 900]], 1000, [[0, 10]]],
    ["pause ending at the first frame", [[0, 1000]], 1000, [[0, 10]]],
    ["pause of 40 ms", [[3000, 3040]], 0, [[0, 10]]],
    ["pause straddling the first frame", [[500, 2000]], 1000, [[1, 10]]],
    ["pause running past the end", [[8000, 15000]], 0, [[0, 8]]],
    [
      "overlapping pauses out of order",
      [
        [6000, 7000],
        [2000, 4000],
        [3000, 5000],
      ],
      0,
      [
        [0, 2],
        [5, 6],
        [7, 10],
      ],
    ],
    [
      "gap too short to keep",
      [
        [2000, 4000],
        [4030, 6000],
      ],
      0,
      [
        [0, 2],
        [6, 10],
      ],
    ],
    ["everything paused", [[0, 10000]], 0, [[0, 10]]],
  ])("%s", (_, pauses, offset, want) => {
    expect(spans(clipsFromPauses(10, pauses, offset, newId))).toEqual(want);
  });

  it("gives every clip its own id and real-time speed", () => {
    const clips = clipsFromPauses(10, [[3000, 5000]], 1000, newId);
    expect(clips.map((c) => c.speed)).toEqual([1, 1]);
    expect(clips[0].id).not.toBe(clips[1].id);
  });
});

describe("stepFrame", () => {
  it.each([
    ["one frame on from 1.01 s", 1.01, 1, 30, 10, 31 / 30],
    ["one frame back", 1.01, -1, 30, 10, 29 / 30],
    ["a step of zero snaps to the grid", 1.01, 0, 30, 10, 1],
    ["never before zero", 0.02, -5, 30, 10, 0],
    ["never past the end less half a frame", 9.99, 10, 30, 10, 10 - 0.5 / 30],
    ["rate rounded, at least one", 0.4, 1, 0.2, 10, 1],
    ["a negative time counts as zero", -3, 2, 25, 10, 0.08],
  ])("%s", (_, T, n, rate, duration, want) => {
    expect(stepFrame(T, n, rate, duration)).toBeCloseTo(want, 12);
  });
});
