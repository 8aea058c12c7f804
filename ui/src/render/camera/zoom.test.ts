import { describe, expect, it } from "vitest";
import type { ZoomBlock } from "../../model/elements/zoom";
import type { CropRect } from "../types";
import { emptyPointerTrack, toPointerTrack } from "./pointer";
import {
  followPoint,
  motionBlurSamples,
  pushTransform,
  smoothWindow,
  zoomBlockWeight,
  zoomCameraAt,
  zoomSourceRect,
} from "./zoom";

const W = 1920;
const H = 1080;

const block = (over: Partial<ZoomBlock> = {}): ZoomBlock => ({
  id: "z1",
  start: 0,
  end: 4,
  scale: 1.8,
  cx: 0.5,
  cy: 0.5,
  follow: false,
  ...over,
});

/** A pointer at x(t), y(t) sampled at 100 Hz for `seconds`, in picture pixels of W × H. */
const pointer = (seconds: number, x: (t: number) => number, y: (t: number) => number) =>
  toPointerTrack(
    {
      samples: Array.from({ length: seconds * 100 + 1 }, (_, i) => [i * 10, x(i / 100), y(i / 100), 0]),
      clicks: [],
    },
    { firstFrameOffsetMs: 0, width: W, height: H, monitor: { x: 0, y: 0, width: W, height: H }, crop: null },
  );

describe("zoomBlockWeight and smoothWindow", () => {
  it.each<[string, Partial<ZoomBlock>, number, number]>([
    ["at the start", {}, 0, 0],
    ["at the end", {}, 4, 0],
    ["halfway through the default ease", {}, 0.375, 0.5],
    ["held", {}, 2, 1],
    ["a 1 s block halfway in", { end: 1 }, 0.25, 0.5],
    ["a 1 s block at its middle", { end: 1 }, 0.5, 1],
    ["a tiny transition falls back to 0.75", { transition: 0.005 }, 0.375, 0.5],
    ["its own transition", { transition: 0.2 }, 0.1, 0.5],
    ["a 0.06 s block at its middle", { end: 0.06 }, 0.03, 0.648],
  ])("%s", (_, over, t, want) => {
    expect(zoomBlockWeight(block(over), t)).toBeCloseTo(want, 9);
  });

  it("a 1 s block is below full strength everywhere but its middle", () => {
    const b = block({ end: 1 });
    for (const t of [0.1, 0.3, 0.45, 0.55, 0.7, 0.9]) expect(zoomBlockWeight(b, t)).toBeLessThan(1);
  });

  it.each([
    [0, 1, 0, 0.025, 0.5],
    [0, 1, 0, 0.05, 1],
    [0, 1, 0.4, 0.2, 0.5],
    [0, 4, 10, 1, 0.5],
    [2, 3, 0.3, 3, 0],
  ])("smoothWindow(%f, %f, %f) at %f is %f", (start, end, transition, t, want) => {
    expect(smoothWindow(start, end, transition, t)).toBeCloseTo(want, 9);
  });
});

describe("zoomCameraAt", () => {
  it.each<[string, ZoomBlock[], number, { scale: number; cx: number; cy: number }]>([
    ["no zoom in force", [block({ start: 5, end: 6 })], 2, { scale: 1, cx: 0.5, cy: 0.5 }],
    ["one held block", [block({ cx: 0.2, cy: 0.9 })], 2, { scale: 1.8, cx: 0.2, cy: 0.9 }],
    [
      "two held blocks add up and aim between",
      [block({ cx: 0, cy: 0.2 }), block({ cx: 1, cy: 0.6 })],
      2,
      { scale: 2.6, cx: 0.5, cy: 0.4 },
    ],
    ["seven held blocks are capped at 6", Array.from({ length: 7 }, () => block()), 2, { scale: 6, cx: 0.5, cy: 0.5 }],
    [
      "a level under 1 does not pull the aim",
      [block({ scale: 0.5, cx: 0, cy: 0 }), block({ cx: 1, cy: 1 })],
      2,
      { scale: 1.8, cx: 1, cy: 1 },
    ],
    ["a level under 1 alone", [block({ scale: 0.5, cx: 0, cy: 0 })], 2, { scale: 1, cx: 0.5, cy: 0.5 }],
    [
      "a weaker block weighs less",
      [block({ cx: 0, cy: 0 }), block({ start: 1.625, cx: 1, cy: 1 })],
      2,
      { scale: 2.2, cx: 1 / 3, cy: 1 / 3 },
    ],
  ])("%s", (_, zooms, t, want) => {
    const cam = zoomCameraAt(zooms, t, null, W, H);
    expect(cam.scale).toBeCloseTo(want.scale, 9);
    expect(cam.cx).toBeCloseTo(want.cx, 9);
    expect(cam.cy).toBeCloseTo(want.cy, 9);
  });

  it("three points over 6 s: each owns 2 s and the camera is back at the full view at the borders", () => {
    const keys = [
      { t: 0, cx: 0.1, cy: 0.2, scale: 2 },
      { t: 0.5, cx: 0.5, cy: 0.6, scale: 2 },
      { t: 1, cx: 0.9, cy: 0.8, scale: 2 },
    ];
    const zooms = [block({ end: 6, keys })];
    for (const t of [2, 4]) expect(zoomCameraAt(zooms, t, null, W, H).scale).toBeCloseTo(1, 9);
    const held = [1, 3, 5].map((t) => zoomCameraAt(zooms, t, null, W, H));
    const want = [
      [0.1, 0.2],
      [0.5, 0.6],
      [0.9, 0.8],
    ];
    held.forEach((cam, i) => {
      expect(cam.scale).toBeCloseTo(1.8, 9);
      expect(cam.cx).toBeCloseTo(want[i][0], 9);
      expect(cam.cy).toBeCloseTo(want[i][1], 9);
    });
    // Half of R = 0.375 of a 2 s slice after its border: halfway eased back in, at the new point.
    const easing = zoomCameraAt(zooms, 2.375, null, W, H);
    expect(easing.scale).toBeCloseTo(1.4, 9);
    expect([easing.cx, easing.cy]).toEqual([0.5, 0.6]);
  });

  it.each<[string, ReturnType<typeof pointer> | null, { cx: number; cy: number }]>([
    [
      "a resting pointer",
      pointer(
        5,
        () => 480,
        () => 810,
      ),
      { cx: 0.25, cy: 0.75 },
    ],
    [
      "a pointer beyond the picture's edge, not clamped",
      pointer(
        5,
        () => -192,
        () => 1188,
      ),
      { cx: -0.1, cy: 1.1 },
    ],
    ["an empty track keeps the fixed aim", emptyPointerTrack, { cx: 0.2, cy: 0.7 }],
    ["no track keeps the fixed aim", null, { cx: 0.2, cy: 0.7 }],
  ])("follow with %s", (_, track, want) => {
    const cam = zoomCameraAt([block({ follow: true, cx: 0.2, cy: 0.7 })], 2, track, W, H);
    expect(cam.cx).toBeCloseTo(want.cx, 9);
    expect(cam.cy).toBeCloseTo(want.cy, 9);
  });
});

describe("followPoint", () => {
  it("lags a moving pointer a little, and finds a resting one", () => {
    const moving = followPoint(
      pointer(
        5,
        (t) => 100 * t,
        () => 0,
      ),
      2,
    )!;
    expect(moving.x).toBeGreaterThan(100 * (2 - 0.35));
    expect(moving.x).toBeLessThan(200);
    // Newest taps weigh most: the mean sits nearer now than the window's middle.
    expect(moving.x).toBeGreaterThan(100 * (2 - 0.175));
    const resting = followPoint(
      pointer(
        5,
        () => 33,
        () => 44,
      ),
      3,
    )!;
    expect(resting.x).toBeCloseTo(33, 9);
    expect(resting.y).toBeCloseTo(44, 9);
    expect(followPoint(emptyPointerTrack, 3)).toBeNull();
  });
});

describe("zoomSourceRect and pushTransform", () => {
  it.each<[string, { scale: number; cx: number; cy: number }, CropRect]>([
    ["scale 1 shows the whole picture", { scale: 1, cx: 0.3, cy: 0.9 }, { sx: 0, sy: 0, sw: W, sh: H }],
    ["aim (1, 1) at 2 shows the bottom-right quarter", { scale: 2, cx: 1, cy: 1 }, { sx: 960, sy: 540, sw: 960, sh: 540 }],
    ["aim (0, 0) at 4 sits against the top-left corner", { scale: 4, cx: 0, cy: 0 }, { sx: 0, sy: 0, sw: 480, sh: 270 }],
    ["aim (0.5, 0.5) at 2 is centred", { scale: 2, cx: 0.5, cy: 0.5 }, { sx: 480, sy: 270, sw: 960, sh: 540 }],
  ])("%s", (_, cam, want) => {
    expect(zoomSourceRect(cam, W, H)).toEqual(want);
  });

  it.each([
    [1.0004, 100, 50, null],
    [1, 100, 50, null],
    [1.0006, 0, 0, { s: 1.0006, tx: 0, ty: 0 }],
    [2, 100, 50, { s: 2, tx: -100, ty: -50 }],
  ])("pushTransform(%f, %f, %f)", (scale, x, y, want) => {
    expect(pushTransform(scale, x, y)).toEqual(want);
  });
});

describe("motionBlurSamples", () => {
  const zooms = [block({ start: 1, end: 5 })];
  const cropAt = (t: number) => zoomSourceRect(zoomCameraAt(zooms, Math.max(0, t), null, W, H), W, H);

  it.each([
    ["zoomBlur 0.01", 0.01, 1.3],
    ["zoomBlur NaN", Number.NaN, 1.3],
    ["a holding camera", 1, 3],
    ["no zoom in force", 1, 0.5],
  ])("none for %s", (_, blur, t) => {
    expect(motionBlurSamples(zooms, t, null, W, H, blur, cropAt(t))).toBeNull();
  });

  it.each([1, 0.4, 7])(
    "while easing in with zoomBlur %f: an odd count in [5, 27] over ±shutter, the frame's crop in the middle",
    (blur) => {
      const t = 1.3;
      const own = cropAt(t);
      const samples = motionBlurSamples(zooms, t, null, W, H, blur, own)!;
      const n = samples.length;
      expect(n % 2).toBe(1);
      expect(n).toBeGreaterThanOrEqual(5);
      expect(n).toBeLessThanOrEqual(27);
      expect(samples[(n - 1) / 2]).toBe(own);
      const half = Math.min(1, blur) / 24;
      expect(samples[0]).toEqual(cropAt(t - half));
      expect(samples[n - 1]).toEqual(cropAt(t + half));
      expect(samples[1]).toEqual(cropAt(t - half + (2 * half) / (n - 1)));
    },
  );

  it.each([
    [1.1, 3, 5],
    [1.3, 3, 15],
    [4, 0.2, 27],
  ])("scale %f easing in over %f s takes %i samples", (scale, transition, want) => {
    const z = [block({ start: 1, end: 9, transition, scale })];
    const t = 1 + transition / 2;
    const own = zoomSourceRect(zoomCameraAt(z, t, null, W, H), W, H);
    expect(motionBlurSamples(z, t, null, W, H, 1, own)).toHaveLength(want);
  });
});
