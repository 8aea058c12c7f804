import { describe, expect, it } from "vitest";
import { defaultWebcamStyle, type WebcamStyle } from "../../../model/webcamStyle";
import { emptyPointerTrack } from "../../camera/pointer";
import type { CropRect, PointerTrack } from "../../types";
import { bubbleBehaviour } from "./behaviour";
import { emptyWebcamState, type WebcamState } from "./state";

const look = (patch: Partial<WebcamStyle> = {}): WebcamStyle => ({ ...defaultWebcamStyle(), ...patch });
const FULL: CropRect = { sx: 0, sy: 0, sw: 1000, sh: 500 };
const settled = emptyWebcamState();

/** The pointer away at (100, 100) until `arrive`, then resting at (x, y); samples every 10 ms. */
function arriving(arrive: number, x: number, y: number): PointerTrack {
  const times = [0, arrive - 0.001, arrive, 10];
  const xs = [100, 100, x, x];
  const ys = [100, 100, y, y];
  return {
    t: Float64Array.from(times),
    x: Float64Array.from(xs),
    y: Float64Array.from(ys),
    buttons: new Uint8Array(4),
    clicks: [],
    keys: [],
  };
}

// On a 1000 × 500 card the default bubble spans x 872.5 … 982.5, y 372.5 … 482.5.
describe("bubble behaviour", () => {
  it.each([
    [1, 1],
    [1.02, 1],
    [1.17, 0.54],
    [1.32, 0.08],
    [3, 0.08],
  ])("hidden during a zoom of %f: alpha %f", (scale, alpha) => {
    expect(bubbleBehaviour(look({ hideOnZoom: true }), 0, emptyPointerTrack, FULL, 1000, 500, scale, settled).alpha).toBeCloseTo(
      alpha,
      9,
    );
    expect(bubbleBehaviour(look(), 0, emptyPointerTrack, FULL, 1000, 500, scale, settled).alpha).toBe(1);
  });

  it.each<[string, PointerTrack, CropRect, number]>([
    ["resting under the bubble", arriving(1, 930, 430), FULL, 1],
    ["within a quarter of its size beyond its edge", arriving(1, 990, 430), FULL, 1],
    ["far from it", arriving(1, 500, 250), FULL, 0],
    // Four of the eight samples (0, 0.05, 0.1, 0.15 s back) lie under it: half, through smoothstep.
    ["arrived 0.175 s ago", arriving(4.825, 930, 430), FULL, 0.5],
    ["under it only as the zoomed card shows it", arriving(1, 460, 210), { sx: 0, sy: 0, sw: 500, sh: 250 }, 1],
    ["no pointer at all", emptyPointerTrack, FULL, 0],
  ])("dodging a pointer %s", (_name, track, crop, f) => {
    const fade = bubbleBehaviour(look({ dodge: "fade" }), 5, track, crop, 1000, 500, 1, settled);
    expect(fade.alpha).toBeCloseTo(1 - 0.85 * f, 9);
    expect(fade.ox).toBe(0);
    const slide = bubbleBehaviour(look({ dodge: "slide" }), 5, track, crop, 1000, 500, 1, settled);
    // To the mirror place: the bubble's left edge moves from 872.5 to 17.5.
    expect(slide.ox).toBeCloseTo((17.5 - 872.5) * f, 9);
    expect(slide.alpha).toBe(1);
  });

  it.each<[string, Partial<WebcamState>, number]>([
    ["a morph entering from nothing starts at 0.6", { kind: "morph", progress: 0 }, 0.6],
    ["and overshoots past its size", { kind: "morph", progress: 0.6 }, 0.6 + 0.4 * 1.0996],
    ["a morph from a previous look does not pop", { kind: "morph", progress: 0.3, previous: defaultWebcamStyle() }, 1],
    ["a fade does not pop", { kind: "fade", progress: 0 }, 1],
    ["a morph exit shrinks towards 0.6", { kind: "morph", out: 0.5 }, 0.6 + 0.4 * 0.875],
  ])("%s", (_name, state, scale) => {
    const b = bubbleBehaviour(look(), 0, emptyPointerTrack, FULL, 1000, 500, 1, { ...settled, ...state });
    expect(b.scale).toBeCloseTo(scale, 3);
  });

  it("idle motion: float bobs and tilts, breathe scales, within their small ranges", () => {
    const m = 110;
    const float = bubbleBehaviour(look({ motion: "float" }), Math.PI / 2 / 1.4, emptyPointerTrack, FULL, 1000, 500, 1, settled);
    expect(float.oy).toBeCloseTo(0.05 * m, 9);
    expect(Math.abs(float.rot)).toBeLessThanOrEqual(0.02);
    const breathe = bubbleBehaviour(
      look({ motion: "breathe" }),
      Math.PI / 2 / 2.1,
      emptyPointerTrack,
      FULL,
      1000,
      500,
      1,
      settled,
    );
    expect(breathe.scale).toBeCloseTo(1.02, 9);
    expect([breathe.oy, breathe.rot]).toEqual([0, 0]);
  });
});
