import { describe, expect, it } from "vitest";
import { webcamShapeKeys } from "../../../model/webcamLooks";
import { defaultWebcamStyle } from "../../../model/webcamStyle";
import { drawRecorded } from "../../../testing/recordingContext";
import { testEnv } from "../../../testing/renderEnv";
import { morphPath, morphShapeOf, outlinePoints, outlineProfile, radialProfile, webcamShapePath } from "./outline";

const at = (deg: number) => Math.round((deg / 360) * 128) % 128;

describe("outline profiles", () => {
  it.each<[string, number, [deg: number, distance: number][]]>([
    ["circle", 0.18, [0, 45, 90, 200].map((d): [number, number] => [d, 0.5])],
    [
      "diamond",
      0,
      [
        [0, 0.5],
        [45, Math.SQRT1_2 / 2],
        [90, 0.5],
      ],
    ],
    [
      "hex",
      0,
      [
        [0, 0.5],
        [90, 0.5],
      ],
    ],
    [
      "square",
      0,
      [
        [0, 0.5],
        [45, Math.SQRT1_2],
        [90, 0.5],
      ],
    ],
    // A pill's corner radius is 0.5: in a unit box it is a circle.
    ["pill", 0, [[45, 0.5]]],
    // corner 1 → radius 0.5 as well; corner 0.5 → radius 0.25, its corner 0.25 + 0.25√2 out.
    ["rounded", 1, [[45, 0.5]]],
    ["rounded", 0.5, [[45, 0.25 * Math.SQRT2 + 0.25]]],
  ])("%s (corner %f) at the chosen directions", (shape, corner, points) => {
    const profile = radialProfile(outlinePoints(shape as never, corner));
    expect(profile).toHaveLength(128);
    for (const [deg, distance] of points) expect(profile[at(deg)]).toBeCloseTo(distance, 2);
  });

  it("a circle is 0.5 in every direction, within its 64-point polygon", () => {
    const profile = radialProfile(outlinePoints("circle", 0));
    for (const d of profile) {
      expect(d).toBeGreaterThan(0.5 * Math.cos(Math.PI / 64) - 1e-9);
      expect(d).toBeLessThanOrEqual(0.5 + 1e-9);
    }
  });

  it("every shape has an outline in every direction", () => {
    for (const shape of webcamShapeKeys)
      for (const corner of [0, 0.18, 1]) expect(Math.min(...radialProfile(outlinePoints(shape, corner)))).toBeGreaterThan(0.35);
  });

  it("is cached by shape and corner step; the corner is read at its step", () => {
    const { env } = testEnv();
    const a = outlineProfile(env, "rounded", 0.5);
    expect(outlineProfile(env, "rounded", 0.505)).toBe(a);
    expect(outlineProfile(env, "rounded", 0.52)).not.toBe(a);
    // 0.509 shares the step of 0.5: its profile is the step's, whichever corner asked first.
    expect([...outlineProfile(testEnv().env, "rounded", 0.509)]).toEqual([...a]);
    expect(outlineProfile(env, "hex", 0.5)).not.toBe(a);
  });

  it("holds at most 64 profiles, emptied when full", () => {
    const { env } = testEnv();
    for (let i = 0; i <= 50; i++) outlineProfile(env, "rounded", i / 50);
    for (let i = 0; i <= 20; i++) outlineProfile(env, "square", i / 50);
    const cache = env.cache<Float64Array>("webcam-outline");
    expect(cache.size).toBeLessThanOrEqual(64);
    expect(cache.size).toBe(72 - 64);
  });
});

describe("the morph", () => {
  it("stretches the blended profile to the rect: halfway from circle to diamond at 45°", () => {
    const { env } = testEnv();
    const [a, b] = [outlineProfile(env, "circle", 0), outlineProfile(env, "diamond", 0)];
    const calls = drawRecorded((ctx) => morphPath(ctx, { x: 0, y: 0, w: 200, h: 100 }, 10, 0.5, a, b));
    const points = calls.filter((c) => c.name === "moveTo" || c.name === "lineTo").map((c) => c.args as number[]);
    expect(points).toHaveLength(128);
    const rho = (0.5 + Math.SQRT1_2 / 2) / 2;
    expect(points[16][0]).toBeCloseTo(100 + rho * Math.SQRT1_2 * 180, 6);
    expect(points[16][1]).toBeCloseTo(50 + rho * Math.SQRT1_2 * 80, 6);
    expect(points[0]).toEqual([100 + 0.5 * 180, 50]);
  });

  it("a bubble bends from its own shape, a pane or the full camera from the card's rounding", () => {
    const rect = { x: 0, y: 0, w: 400, h: 200 };
    expect(morphShapeOf({ ...defaultWebcamStyle(), shape: "hex", corner: 0.3 }, rect, 16)).toEqual({ shape: "hex", corner: 0.3 });
    expect(morphShapeOf({ ...defaultWebcamStyle(), shape: "blob" }, rect, 16)).toEqual({ shape: "rounded", corner: 0.18 });
    expect(morphShapeOf({ ...defaultWebcamStyle(), mode: "split" }, rect, 16)).toEqual({ shape: "rounded", corner: 0.16 });
    expect(morphShapeOf({ ...defaultWebcamStyle(), mode: "full" }, rect, 500)).toEqual({ shape: "rounded", corner: 1 });
  });
});

describe("shape paths", () => {
  it.each(webcamShapeKeys)("%s with nothing left after the inset draws an empty path", (shape) => {
    const calls = drawRecorded((ctx) => webcamShapePath(ctx, { shape, corner: 0.5 }, { x: 0, y: 0, w: 100, h: 60 }, 31));
    expect(calls.map((c) => c.name)).toEqual(["beginPath"]);
  });

  it("a negative inset grows the shape", () => {
    const calls = drawRecorded((ctx) => webcamShapePath(ctx, { shape: "circle", corner: 0 }, { x: 0, y: 0, w: 100, h: 60 }, -10));
    expect(calls.find((c) => c.name === "ellipse")?.args.slice(0, 4)).toEqual([50, 30, 60, 40]);
  });
});
