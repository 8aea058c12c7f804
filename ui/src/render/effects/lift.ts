// Helpers of the kinds that re-draw the recording's own pixels: what shows in a region's place
// while its copy moves away, the lifted copy itself, blurred copies grown past the region, and
// the visible part of a region so that grids and stripes never visit what cannot show.
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import type { EffectCall } from "./drawer";
import { unitOf, type PictureGeometry } from "./geometry";
import { drawRegionCopy, regionSource } from "./picture";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";

/** The rectangle scaled by s about its centre. */
export function scaledAbout(r: Rect, s: number): Rect {
  const [w, h] = [r.w * s, r.h * s];
  return { x: r.x + (r.w - w) / 2, y: r.y + (r.h - h) / 2, w, h };
}

export const grown = (r: Rect, d: number): Rect => ({ x: r.x - d, y: r.y - d, w: r.w + 2 * d, h: r.h + 2 * d });

/** The part of the rectangle on the picture card; null when none of it is. */
export function visiblePart(r: Rect, g: PictureGeometry): Rect | null {
  const x0 = Math.max(r.x, g.ox);
  const y0 = Math.max(r.y, g.oy);
  const x1 = Math.min(r.x + r.w, g.ox + g.dw);
  const y1 = Math.min(r.y + r.h, g.oy + g.dh);
  return x1 > x0 && y1 > y0 ? { x: x0, y: y0, w: x1 - x0, h: y1 - y0 } : null;
}

/**
 * The first and last of `count` cells of size `step` laid from `origin` that meet [lo, hi]; an
 * empty range (last < first) when none does. A grid sized by a region far bigger than the card
 * is visited only where it shows.
 */
export function cellsMeeting(origin: number, step: number, count: number, lo: number, hi: number): [number, number] {
  if (!(step > 0) || !(count >= 1) || !(hi >= lo)) return [0, -1];
  const first = Math.max(0, Math.floor((lo - origin) / step));
  const last = Math.min(count - 1, Math.floor((hi - origin) / step));
  return Number.isFinite(first) && Number.isFinite(last) ? [first, last] : [0, -1];
}

/**
 * The region's source pixels grown by `margin` canvas pixels on each side, drawn into `rect` grown
 * by the same margin. The grown source stops at the picture's edge (the destination shrinks with
 * it), so pixels of the frame outside the picture never bleed into a blur.
 */
export function drawGrownRegion(
  ctx: Ctx2D,
  effect: Pick<Effect, "x" | "y" | "w" | "h">,
  g: PictureGeometry,
  source: CanvasImageSource,
  rect: Rect,
  margin: number,
): void {
  const s = regionSource(effect, g);
  if (!(s.w > 0 && s.h > 0 && rect.w > 0 && rect.h > 0)) return;
  const [kx, ky] = [rect.w / s.w, rect.h / s.h];
  const [mx, my] = [margin / kx, margin / ky];
  const sx0 = Math.max(g.offX, s.x - mx);
  const sy0 = Math.max(g.offY, s.y - my);
  const sx1 = Math.min(g.offX + g.vw, s.x + s.w + mx);
  const sy1 = Math.min(g.offY + g.vh, s.y + s.h + my);
  if (!(sx1 > sx0 && sy1 > sy0)) return;
  const dx = rect.x + (sx0 - s.x) * kx;
  const dy = rect.y + (sy0 - s.y) * ky;
  ctx.drawImage(source, sx0, sy0, sx1 - sx0, sy1 - sy0, dx, dy, (sx1 - sx0) * kx, (sy1 - sy0) * ky);
}

/**
 * What shows in the region's place while its copy moves away: the region blurred and slightly
 * darkened, faded in and out over 0.12 s at the effect's ends and scaled by k.
 */
export function drawSocket(ctx: Ctx2D, effect: Effect, call: EffectCall, rect: Rect, k = 1): void {
  const { geometry: g, source, t } = call;
  const a = clamp01((t - effect.start) / 0.12) * clamp01((effect.end - t) / 0.12) * clamp01(3 * k);
  if (!(a > 0.01) || !(rect.w > 0 && rect.h > 0)) return;
  const m = unitOf(g);
  ctx.save();
  roundRectPath(ctx, rect.x, rect.y, rect.w, rect.h, 0.008 * m);
  ctx.clip();
  ctx.globalAlpha *= a;
  ctx.save();
  ctx.filter = `blur(${(0.012 * m).toFixed(1)}px)`;
  drawGrownRegion(ctx, effect, g, source, rect, 0.03 * m);
  ctx.restore();
  ctx.fillStyle = "rgba(0,0,0,0.16)";
  ctx.fillRect(rect.x, rect.y, rect.w, rect.h);
  ctx.restore();
}

/** The region's fresh copy in `rect` on a shadow, ending with a bevel. */
export function drawLiftedCopy(
  ctx: Ctx2D,
  effect: Effect,
  call: EffectCall,
  rect: Rect,
  shadow: number,
  drop = 1,
  bevel = 1,
): void {
  const { geometry: g, env, source } = call;
  const m = unitOf(g);
  const radius = 0.008 * m;
  softShadow(ctx, env, rect, radius, shadow, m, 1.1, drop);
  ctx.save();
  roundRectPath(ctx, rect.x, rect.y, rect.w, rect.h, radius);
  ctx.clip();
  drawRegionCopy(ctx, effect, g, source, rect);
  ctx.restore();
  if (bevel > 0.01) {
    ctx.save();
    ctx.globalAlpha *= clamp01(bevel);
    bevelEdge(ctx, roundRectInset(ctx, rect, radius));
    ctx.restore();
  }
}

/** Strokes the rounded rectangle in the effect's colour at alpha × a. */
export function strokeCard(ctx: Ctx2D, r: Rect, radius: number, colour: string, width: number, a: number): void {
  if (!(a > 0)) return;
  ctx.save();
  ctx.globalAlpha *= a;
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  roundRectPath(ctx, r.x, r.y, r.w, r.h, radius);
  ctx.stroke();
  ctx.restore();
}
