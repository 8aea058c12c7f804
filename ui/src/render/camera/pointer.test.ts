import { describe, expect, it } from "vitest";
import type { PointerTrack } from "../types";
import { pointerAt, pointerVisibility, shiftPointerTrack, toPointerTrack, type PointerTrackMeta } from "./pointer";
import { smoothPointerTrack } from "./smoothing";

type Sample = [number, number, number, number];

const plainMeta: PointerTrackMeta = {
  firstFrameOffsetMs: 0,
  width: 100,
  height: 100,
  monitor: { x: 0, y: 0, width: 100, height: 100 },
  crop: null,
};

const track = (samples: unknown[], clicks: unknown[] = [], keys: unknown[] = []) =>
  toPointerTrack({ samples, clicks, keys }, plainMeta);

const at = (tr: PointerTrack, time: number) => pointerAt(tr, time);

describe("toPointerTrack and pointerAt", () => {
  it.each<[string, Sample[], number, { x: number; y: number; buttons: number }]>([
    ["one sample, before it", [[1000, 7, 8, 1]], 0, { x: 7, y: 8, buttons: 1 }],
    ["one sample, after it", [[1000, 7, 8, 1]], 50, { x: 7, y: 8, buttons: 1 }],
    [
      "between two",
      [
        [0, 0, 0, 0],
        [1000, 10, 20, 0],
      ],
      0.25,
      { x: 2.5, y: 5, buttons: 0 },
    ],
    [
      "equal times inside: the earlier",
      [
        [0, 0, 0, 0],
        [1000, 10, 0, 2],
        [1000, 20, 0, 4],
        [2000, 30, 0, 0],
      ],
      1,
      { x: 10, y: 0, buttons: 2 },
    ],
    [
      "equal times at the end: the earlier",
      [
        [0, 0, 0, 0],
        [1000, 10, 0, 2],
        [1000, 20, 0, 4],
      ],
      1,
      { x: 10, y: 0, buttons: 2 },
    ],
    [
      "equal times at the start: the earlier",
      [
        [0, 5, 0, 1],
        [0, 6, 0, 2],
        [1000, 20, 0, 0],
      ],
      0,
      { x: 5, y: 0, buttons: 1 },
    ],
    [
      "after equal last times: the last",
      [
        [0, 0, 0, 0],
        [1000, 10, 0, 2],
        [1000, 20, 0, 4],
      ],
      1.5,
      { x: 20, y: 0, buttons: 4 },
    ],
    [
      "buttons unblended halfway",
      [
        [0, 0, 0, 1],
        [1000, 10, 0, 0],
      ],
      0.5,
      { x: 5, y: 0, buttons: 1 },
    ],
    [
      "buttons of the sample exactly at the time",
      [
        [0, 0, 0, 0],
        [1000, 10, 0, 1],
        [2000, 20, 0, 1],
      ],
      1,
      { x: 10, y: 0, buttons: 1 },
    ],
  ])("%s", (_, samples, time, want) => {
    expect(at(track(samples), time)).toEqual(want);
  });

  it.each<[string, PointerTrackMeta, [number, number], [number, number]]>([
    [
      "region crop (100, 50) on a monitor at (200, 300)",
      {
        ...plainMeta,
        width: 1920,
        height: 1080,
        monitor: { x: 200, y: 300, width: 1920, height: 1080 },
        crop: { x: 100, y: 50, width: 640, height: 480 },
      },
      [300, 350],
      [0, 0],
    ],
    [
      "capture at half the monitor size",
      { ...plainMeta, width: 500, height: 400, monitor: { x: 100, y: 100, width: 1000, height: 800 } },
      [600, 500],
      [250, 200],
    ],
    [
      "monitor width and height 0 count as 1",
      { ...plainMeta, width: 100, height: 50, monitor: { x: 0, y: 0, width: 0, height: 0 } },
      [2, 3],
      [200, 150],
    ],
  ])("%s", (_, meta, [sx, sy], [px, py]) => {
    const tr = toPointerTrack({ samples: [[500, sx, sy, 0]], clicks: [{ t: 500, x: sx, y: sy, button: 1 }] }, meta);
    expect([tr.x[0], tr.y[0]]).toEqual([px, py]);
    expect(tr.clicks).toEqual([{ t: 0.5, x: px, y: py, button: 1 }]);
  });

  it("times count from the first frame; keys keep their names and modifiers", () => {
    const tr = toPointerTrack(
      { samples: [[1250, 0, 0, 0]], clicks: [], keys: [{ t: 2250, mods: 5, key: "Space" }] },
      { ...plainMeta, firstFrameOffsetMs: 250 },
    );
    expect(tr.t[0]).toBe(1);
    expect(tr.keys).toEqual([{ t: 2, mods: 5, key: "Space" }]);
  });

  it("a file without keys has none; one without samples or clicks fails", () => {
    expect(toPointerTrack({ samples: [], clicks: [] }, plainMeta).keys).toEqual([]);
    expect(() => toPointerTrack({ samples: [] }, plainMeta)).toThrow(/clicks/);
    expect(() => toPointerTrack({ clicks: [] }, plainMeta)).toThrow(/samples/);
    expect(() => toPointerTrack(null, plainMeta)).toThrow(/samples/);
  });

  it("drops entries not of the recorded form", () => {
    const tr = track(
      [[0, 1, 1, 0], [100, null, 5, 0], [200, 5], [300, "7", 5, 0], [400, 5, 5, null], "x", [500, 2, 2, 0]],
      [
        { t: 0, x: 1, y: 1, button: 0 },
        { t: 1, x: null, y: 1, button: 0 },
        { t: 2, x: 1, y: 1 },
      ],
      [
        { t: 0, mods: 0, key: "A" },
        { t: 1, mods: 0, key: 65 },
        { t: 2, key: "B" },
      ],
    );
    expect(Array.from(tr.t)).toEqual([0, 0.5]);
    expect(Array.from(tr.x)).toEqual([1, 2]);
    expect(tr.clicks).toHaveLength(1);
    expect(tr.keys).toEqual([{ t: 0, mods: 0, key: "A" }]);
  });

  it("an empty track has no pointer", () => {
    expect(pointerAt(track([]), 1)).toBeNull();
  });
});

describe("pointerVisibility", () => {
  // Moves until 10.0, rests within 2.5 px of (100, 50) until 16 s; one click at 12.5.
  const rest = (buttons: number): Sample[] => {
    const out: Sample[] = [
      [9000, 40, 50, 0],
      [10000, 90, 50, 0],
    ];
    for (let ms = 10100; ms <= 16000; ms += 100)
      out.push([ms, 100 + (ms % 300 === 0 ? 1.5 : 0), 50 + (ms % 500 === 0 ? 0.9 : 0), buttons]);
    return out;
  };
  const resting = track(rest(0), [{ t: 12500, x: 100, y: 50, button: 0 }]);
  const held = track(rest(1));

  it.each([
    [10.5, 1],
    [11.6, 1],
    [11.825, 0.5],
    [12.05, 0],
    [12.4, 0],
    [12.5, 1],
    [14.1, 1],
    [14.325, 0.5],
    [15, 0],
  ])("at %f the factor is %f", (time, want) => {
    expect(pointerVisibility(resting, time, 1.6)).toBeCloseTo(want, 9);
  });

  it("a held button, an empty track and a time before the first sample keep it full", () => {
    expect(pointerVisibility(held, 15.9, 1.6)).toBe(1);
    expect(pointerVisibility(track([]), 3, 1.6)).toBe(1);
    expect(pointerVisibility(resting, 8, 1.6)).toBe(1);
  });
});

describe("smoothPointerTrack", () => {
  const ramp = (seconds: number, hz: number, f: (t: number) => number): Sample[] =>
    Array.from({ length: Math.round(seconds * hz) + 1 }, (_, i) => [(i * 1000) / hz, f(i / hz), 3, 0]);

  it("leaves tracks alone when off or too short, returning the same object", () => {
    const three = track([
      [0, 0, 0, 0],
      [500, 5, 0, 0],
      [1000, 9, 0, 0],
    ]);
    const two = track([
      [0, 0, 0, 0],
      [1000, 9, 0, 0],
    ]);
    expect(smoothPointerTrack(three, 0)).toBe(three);
    expect(smoothPointerTrack(three, 0.01)).toBe(three);
    expect(smoothPointerTrack(three, Number.NaN)).toBe(three);
    expect(smoothPointerTrack(two, 0.9)).toBe(two);
    expect(smoothPointerTrack(three, 0.02)).not.toBe(three);
  });

  it("resamples at 120 a second, both ends included, capped at 1,000,000 samples", () => {
    const short = smoothPointerTrack(
      track([
        [0, 0, 0, 0],
        [15000, 1, 0, 0],
        [30000, 2, 0, 0],
      ]),
      0.5,
    );
    expect(short.t.length).toBe(3600);
    expect([short.t[0], short.t[3599]]).toEqual([0, 30]);
    const long = smoothPointerTrack(
      track([
        [0, 0, 0, 0],
        [5e6, 1, 0, 0],
        [1e7, 2, 0, 0],
      ]),
      0.5,
    );
    expect(long.t.length).toBe(1_000_000);
    expect(long.t[999_999]).toBe(10_000);
  });

  it("a constant-speed ramp has no lag inside the track", () => {
    const s = smoothPointerTrack(track(ramp(10, 60, (t) => 100 * t)), 0.9);
    let worst = 0;
    for (let k = 0; k < s.t.length; k++) if (s.t[k] > 2 && s.t[k] < 8) worst = Math.max(worst, Math.abs(s.x[k] - 100 * s.t[k]));
    expect(worst).toBeLessThan(1e-6);
  });

  it("a step is spread out but crosses its midpoint at the step time", () => {
    const s = smoothPointerTrack(
      track([
        [0, 0, 0, 0],
        [5000, 0, 0, 0],
        [5001, 100, 0, 0],
        [10000, 100, 0, 0],
      ]),
      0.9,
    );
    const k = s.x.findIndex((v) => v >= 50);
    const crossing = s.t[k - 1] + ((50 - s.x[k - 1]) / (s.x[k] - s.x[k - 1])) * (s.t[k] - s.t[k - 1]);
    expect(Math.abs(crossing - 5.0005)).toBeLessThan(1 / 120);
    expect(at(s, 4.96)!.x).toBeGreaterThan(1);
    expect(at(s, 5.04)!.x).toBeLessThan(99);
  });

  it("keeps clicks and keys, and takes the earlier sample's buttons", () => {
    const src = track(
      [
        [0, 0, 0, 1],
        [1000, 10, 0, 0],
        [2000, 20, 0, 2],
      ],
      [{ t: 500, x: 3, y: 4, button: 0 }],
      [{ t: 0, mods: 0, key: "A" }],
    );
    const s = smoothPointerTrack(src, 0.9);
    expect(s.clicks).toBe(src.clicks);
    expect(s.keys).toBe(src.keys);
    expect(at(s, 0.5)!.buttons).toBe(1);
    expect(at(s, 1.5)!.buttons).toBe(0);
    expect(at(s, 2)!.buttons).toBe(2);
  });

  it("an amount above 1 acts as 1 and stays finite", () => {
    const src = track(ramp(4, 60, (t) => 50 * Math.sin(3 * t)));
    const one = smoothPointerTrack(src, 1);
    const two = smoothPointerTrack(src, 2);
    expect(Array.from(two.x)).toEqual(Array.from(one.x));
    expect(two.x.every(Number.isFinite) && two.y.every(Number.isFinite)).toBe(true);
  });

  it("a bad sample in the file leaves the smoothed track finite", () => {
    const samples: unknown[] = ramp(3, 60, (t) => 10 * t);
    samples.splice(90, 0, [1500, 15, undefined, 0], [1510, null, 3, 0]);
    const s = smoothPointerTrack(toPointerTrack({ samples, clicks: [] }, plainMeta), 0.9);
    expect(s.x.every(Number.isFinite) && s.y.every(Number.isFinite)).toBe(true);
    expect(Math.max(...s.y)).toBeCloseTo(3, 9);
    expect(Math.abs(at(s, 1.51)!.x - 15.1)).toBeLessThan(1e-3);
  });
});

describe("shiftPointerTrack", () => {
  it("moves samples and clicks by the project crop and shares the rest with the smoothed track", () => {
    const smoothed = smoothPointerTrack(
      track(
        [
          [0, 50, 60, 1],
          [500, 55, 60, 0],
          [1000, 60, 70, 0],
        ],
        [{ t: 200, x: 50, y: 60, button: 2 }],
        [{ t: 0, mods: 1, key: "C" }],
      ),
      0.9,
    );
    const before = Array.from(smoothed.x);
    const shifted = shiftPointerTrack(smoothed, { x: 10, y: 20 });
    expect(shifted.t).toBe(smoothed.t);
    expect(shifted.buttons).toBe(smoothed.buttons);
    expect(shifted.keys).toBe(smoothed.keys);
    expect(Array.from(shifted.x)).toEqual(before.map((v) => v - 10));
    expect(shifted.y[0]).toBeCloseTo(smoothed.y[0] - 20, 12);
    expect(shifted.clicks).toEqual([{ t: 0.2, x: 40, y: 40, button: 2 }]);
    expect(Array.from(smoothed.x)).toEqual(before);
    expect(shiftPointerTrack(smoothed, null)).toBe(smoothed);
  });
});
