// Lines the label and mark drawers share: leaders, arrow heads, hand-drawn strokes and polylines
// drawn to a fraction of their length.
import type { EffectFields } from "../../model/elements/effect";
import type { Ctx2D } from "../types";
import type { Point } from "./geometry";
import { signedHash, smoothNoise } from "./noise";

const CURVE_SEGMENTS = 24;

/** The control point of a curved leader: off the chord's middle, to its left. */
export function curveControl(s: Point, a: Point): Point {
  return { x: (s.x + a.x) / 2 + (a.y - s.y) * 0.35, y: (s.y + a.y) / 2 - (a.x - s.x) * 0.35 };
}

export function quadPoint(s: Point, c: Point, a: Point, u: number): Point {
  const v = 1 - u;
  return { x: v * v * s.x + 2 * v * u * c.x + u * u * a.x, y: v * v * s.y + 2 * v * u * c.y + u * u * a.y };
}

/**
 * Begins a path of the leader from S towards A drawn to fraction q (the caller strokes it) and
 * answers whether it has reached A.
 */
export function leaderPath(ctx: Ctx2D, leader: EffectFields["leader"] | string, s: Point, a: Point, q: number): boolean {
  ctx.beginPath();
  ctx.moveTo(s.x, s.y);
  if (leader === "elbow") {
    const across = Math.abs(a.x - s.x);
    const drawn = q * (across + Math.abs(a.y - s.y));
    if (drawn <= across) {
      ctx.lineTo(s.x + Math.sign(a.x - s.x) * drawn, s.y);
      return q >= 0.999 && drawn >= across;
    }
    ctx.lineTo(a.x, s.y);
    ctx.lineTo(a.x, s.y + Math.sign(a.y - s.y) * (drawn - across));
    return q >= 0.999;
  }
  if (leader === "curve") {
    const c = curveControl(s, a);
    const n = Math.round(CURVE_SEGMENTS * q);
    for (let i = 1; i <= n; i++) {
      const p = quadPoint(s, c, a, i / CURVE_SEGMENTS);
      ctx.lineTo(p.x, p.y);
    }
    return q >= 0.999;
  }
  ctx.lineTo(s.x + (a.x - s.x) * q, s.y + (a.y - s.y) * q);
  return q >= 0.999;
}

/** A filled head with its tip at `tip`, pointing away from `from`. */
export function drawArrowHead(ctx: Ctx2D, tip: Point, from: Point, length: number): void {
  const theta = Math.atan2(tip.y - from.y, tip.x - from.x);
  ctx.beginPath();
  ctx.moveTo(tip.x, tip.y);
  ctx.lineTo(tip.x - length * Math.cos(theta - 0.45), tip.y - length * Math.sin(theta - 0.45));
  ctx.lineTo(tip.x - length * Math.cos(theta + 0.45), tip.y - length * Math.sin(theta + 0.45));
  ctx.closePath();
  ctx.fill();
}

interface Segment {
  from: Point;
  /** Unit direction. */
  ux: number;
  uy: number;
  length: number;
  /** Arc length where the segment starts. */
  at: number;
}

/** The polyline's segments of non-zero length: a repeated point has no direction to offset along. */
function segmentsOf(points: readonly Point[]): { segments: Segment[]; total: number } {
  const segments: Segment[] = [];
  let total = 0;
  for (let i = 1; i < points.length; i++) {
    const [p, q] = [points[i - 1], points[i]];
    const length = Math.hypot(q.x - p.x, q.y - p.y);
    if (!(length > 1e-9)) continue;
    segments.push({ from: p, ux: (q.x - p.x) / length, uy: (q.y - p.y) / length, length, at: total });
    total += length;
  }
  return { segments, total };
}

/** Begins a path along the polyline up to `fraction` of its length (the caller strokes it). */
export function partialPolyline(ctx: Ctx2D, points: readonly Point[], fraction: number): void {
  ctx.beginPath();
  const { segments, total } = segmentsOf(points);
  if (segments.length === 0) return;
  const until = total * fraction;
  ctx.moveTo(segments[0].from.x, segments[0].from.y);
  for (const s of segments) {
    const part = Math.min(s.length, until - s.at);
    if (part <= 0) break;
    ctx.lineTo(s.from.x + s.ux * part, s.from.y + s.uy * part);
  }
}

/**
 * A hand-drawn stroke along the polyline, `length` pixels of it, in `passes` wobbly passes whose
 * width swells in the middle; seeded so it wobbles the same on every frame.
 */
export function sketchStroke(
  ctx: Ctx2D,
  points: readonly Point[],
  width: number,
  colour: string,
  seed: number,
  length: number,
  passes: number,
): void {
  const { segments, total } = segmentsOf(points);
  const until = Math.min(total, length);
  if (segments.length === 0 || !(until > 0) || !(width > 0)) return;
  const n = width;
  const step = Math.max(3, 0.9 * n);
  const base = ctx.globalAlpha;
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  for (let p = 0; p < passes; p++) {
    const b = seed + 17 * p;
    ctx.globalAlpha = base * (p === 0 ? 0.9 : 0.5);
    let previous: Point | null = null;
    let k = 0;
    for (let s = 0; ; s += step) {
      const at = Math.min(s, until);
      while (k < segments.length - 1 && at > segments[k].at + segments[k].length) k++;
      const g = segments[k];
      const along = at - g.at;
      let off = smoothNoise(at / (14 * n), b) * 0.9 * n + signedHash(Math.floor(at / 2) + 7 * b) * 0.22 * n;
      if (p > 0) off += smoothNoise(at / (5 * n), b + 3) * 0.6 * n;
      const point = { x: g.from.x + g.ux * along - g.uy * off, y: g.from.y + g.uy * along + g.ux * off };
      if (previous) {
        const swell =
          0.55 + 0.45 * Math.sin(Math.min(Math.PI, (1.05 * Math.PI * at) / total)) + smoothNoise(at / (8 * n), b + 9) * 0.18;
        ctx.lineWidth = Math.max(1, n * swell * (p > 0 ? 0.6 : 1));
        ctx.beginPath();
        ctx.moveTo(previous.x, previous.y);
        ctx.lineTo(point.x, point.y);
        ctx.stroke();
      }
      previous = point;
      if (at >= until) break;
    }
  }
  ctx.restore();
}
