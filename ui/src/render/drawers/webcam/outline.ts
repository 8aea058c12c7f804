// Bubble outlines: the shape paths, and the radial profiles a morph bends from one shape into
// another with. Profiles are cached in the env: one per shape and corner step.
import { clamp01 } from "../../../base/math";
import type { WebcamShape } from "../../../model/webcamLooks";
import type { WebcamStyle } from "../../../model/webcamStyle";
import type { RenderEnv } from "../../env";
import { roundRectPath } from "../../text/path";
import type { Ctx2D, Rect } from "../../types";
import { lookMode, lookShape, numOr } from "./values";

type Point = [x: number, y: number];

/** Directions of a profile; a morph is a path of this many points whatever the shapes. */
export const PROFILE_DIRECTIONS = 128;
const MAX_PROFILES = 64;
const CORNER_STEPS = 50;

/** The rect shrunk by inset on every side (grown when negative), or null when nothing is left. */
export function insetRect(rect: Rect, inset: number): Rect | null {
  const r = { x: rect.x + inset, y: rect.y + inset, w: rect.w - 2 * inset, h: rect.h - 2 * inset };
  return r.w > 0 && r.h > 0 ? r : null;
}

/** The outline of a shape in a unit box centred on the origin, clockwise from the top. */
export function outlinePoints(shape: WebcamShape, corner: number): Point[] {
  if (shape === "circle")
    return Array.from({ length: 64 }, (_, i): Point => [
      0.5 * Math.cos((2 * Math.PI * i) / 64),
      0.5 * Math.sin((2 * Math.PI * i) / 64),
    ]);
  if (shape === "diamond")
    return [
      [0, -0.5],
      [0.5, 0],
      [0, 0.5],
      [-0.5, 0],
    ];
  if (shape === "hex")
    return [
      [-0.25, -0.5],
      [0.25, -0.5],
      [0.5, 0],
      [0.25, 0.5],
      [-0.25, 0.5],
      [-0.5, 0],
    ];
  const a = shape === "pill" ? 0.5 : shape === "square" ? corner * 0.12 : Math.min(0.5, corner * 0.5);
  if (a <= 0.001)
    return [
      [0.5, -0.5],
      [0.5, 0.5],
      [-0.5, 0.5],
      [-0.5, -0.5],
    ];
  const c = 0.5 - a;
  const arcs: [cx: number, cy: number, from: number][] = [
    [c, -c, -Math.PI / 2],
    [c, c, 0],
    [-c, c, Math.PI / 2],
    [-c, -c, Math.PI],
  ];
  return arcs.flatMap(([cx, cy, from]) =>
    Array.from({ length: 11 }, (_, j): Point => {
      const angle = from + (Math.PI / 2) * (j / 10);
      return [cx + a * Math.cos(angle), cy + a * Math.sin(angle)];
    }),
  );
}

/** For each direction, how far from the centre the outline lies: the farthest edge the ray crosses. */
export function radialProfile(points: readonly Point[]): Float64Array {
  const out = new Float64Array(PROFILE_DIRECTIONS);
  for (let i = 0; i < PROFILE_DIRECTIONS; i++) {
    const theta = (2 * Math.PI * i) / PROFILE_DIRECTIONS;
    const [dx, dy] = [Math.cos(theta), Math.sin(theta)];
    let best = 0;
    for (let e = 0; e < points.length; e++) {
      const [px, py] = points[e];
      const [qx, qy] = points[(e + 1) % points.length];
      const [ex, ey] = [qx - px, qy - py];
      const cross = dx * ey - dy * ex;
      if (Math.abs(cross) < 1e-9) continue;
      const along = (px * ey - py * ex) / cross;
      const u = (px * dy - py * dx) / cross;
      if (u >= -1e-6 && u <= 1 + 1e-6 && along > best) best = along;
    }
    out[i] = best;
  }
  return out;
}

/**
 * The profile of a shape, cached by shape and corner step. The corner is rounded to its step
 * before the outline is built, so the cached value is the one its key names.
 */
export function outlineProfile(env: RenderEnv, shape: WebcamShape, corner: number): Float64Array {
  const step = Math.round(clamp01(numOr(corner, 0)) * CORNER_STEPS);
  const key = `${shape}|${step}`;
  const cache = env.cache<Float64Array>("webcam-outline");
  const known = cache.get(key);
  if (known) return known;
  if (cache.size >= MAX_PROFILES) cache.clear();
  const profile = radialProfile(outlinePoints(shape, step / CORNER_STEPS));
  cache.set(key, profile);
  return profile;
}

export interface MorphShape {
  shape: WebcamShape;
  corner: number;
}

/** The outline a look has in a morph: a bubble its own shape, a pane or the full camera the card's rounding. */
export function morphShapeOf(look: WebcamStyle, rect: Rect, cardRadius: number): MorphShape {
  if (lookMode(look) === "bubble") return { shape: lookShape(look), corner: numOr(look.corner, 0.18) };
  return { shape: "rounded", corner: Math.min(1, (2 * cardRadius) / Math.max(1, Math.min(rect.w, rect.h))) };
}

/** Begins a path: the outline between two profiles at k, stretched to the rect shrunk by inset. */
export function morphPath(ctx: Ctx2D, rect: Rect, inset: number, k: number, a: Float64Array, b: Float64Array): void {
  const w = Math.max(1, rect.w - 2 * inset);
  const h = Math.max(1, rect.h - 2 * inset);
  const [cx, cy] = [rect.x + rect.w / 2, rect.y + rect.h / 2];
  ctx.beginPath();
  for (let i = 0; i < PROFILE_DIRECTIONS; i++) {
    const theta = (2 * Math.PI * i) / PROFILE_DIRECTIONS;
    const rho = a[i] + (b[i] - a[i]) * k;
    const [x, y] = [cx + rho * Math.cos(theta) * w, cy + rho * Math.sin(theta) * h];
    if (i === 0) ctx.moveTo(x, y);
    else ctx.lineTo(x, y);
  }
  ctx.closePath();
}

/** Begins a path holding the look's shape on the rect shrunk by inset; empty when nothing is left. */
export function webcamShapePath(ctx: Ctx2D, look: Pick<WebcamStyle, "shape" | "corner">, rect: Rect, inset = 0): void {
  ctx.beginPath();
  const r = insetRect(rect, inset);
  if (!r) return;
  const { x, y, w, h } = r;
  const [cx, cy] = [x + w / 2, y + h / 2];
  const polygon = (points: Point[]) => {
    ctx.beginPath();
    points.forEach(([px, py], i) => (i === 0 ? ctx.moveTo(px, py) : ctx.lineTo(px, py)));
    ctx.closePath();
  };
  switch (lookShape(look)) {
    case "circle":
      ctx.ellipse(cx, cy, w / 2, h / 2, 0, 0, Math.PI * 2);
      return;
    case "pill":
      return roundRectPath(ctx, x, y, w, h, Math.min(w, h) / 2);
    case "hex":
      return polygon([
        [x + w / 4, y],
        [x + w - w / 4, y],
        [x + w, cy],
        [x + w - w / 4, y + h],
        [x + w / 4, y + h],
        [x, cy],
      ]);
    case "diamond":
      return polygon([
        [cx, y],
        [x + w, cy],
        [cx, y + h],
        [x, cy],
      ]);
    case "square":
      return roundRectPath(ctx, x, y, w, h, numOr(look.corner, 0) * Math.min(w, h) * 0.12);
    default:
      return roundRectPath(ctx, x, y, w, h, numOr(look.corner, 0.18) * Math.min(w, h) * 0.5);
  }
}
