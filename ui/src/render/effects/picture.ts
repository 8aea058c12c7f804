// Helpers that work with the picture itself: clipping to the card, fresh copies of a region,
// dimming round a region and frosted plates over what is already drawn.
import type { Effect } from "../../model/elements/effect";
import type { RenderEnv } from "../env";
import { clipToCanvas, deviceBounds } from "../deviceBox";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import type { PictureGeometry } from "./geometry";

export function clipToPicture(ctx: Ctx2D, g: PictureGeometry): void {
  ctx.beginPath();
  ctx.rect(g.ox, g.oy, g.dw, g.dh);
  ctx.clip();
}

/**
 * The region in source-frame pixels. A region stored with a negative width or height is the same
 * rectangle, as on the canvas.
 */
export function regionSource(effect: Pick<Effect, "x" | "y" | "w" | "h">, g: PictureGeometry): Rect {
  return {
    x: g.offX + Math.min(effect.x, effect.x + effect.w) * g.vw,
    y: g.offY + Math.min(effect.y, effect.y + effect.h) * g.vh,
    w: Math.abs(effect.w) * g.vw,
    h: Math.abs(effect.h) * g.vh,
  };
}

/** The region's own pixels from the source frame at full resolution, whatever the zoom. */
export function drawRegionCopy(
  ctx: Ctx2D,
  effect: Pick<Effect, "x" | "y" | "w" | "h">,
  g: PictureGeometry,
  source: CanvasImageSource,
  rect: Rect,
): void {
  const s = regionSource(effect, g);
  if (!(s.w > 0 && s.h > 0 && rect.w > 0 && rect.h > 0)) return;
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(source, s.x, s.y, s.w, s.h, rect.x, rect.y, rect.w, rect.h);
  ctx.restore();
}

const FILTERED_COPY = "effects.filteredCopy";

/**
 * The region's copy as drawRegionCopy draws it, through a `filter` that works on each pixel alone.
 * A filter costs the same for every pixel it passes, so a region shown bigger than its source is
 * filtered at the source's size, whole source pixels into a work canvas, and then scaled as the
 * plain copy is.
 */
export function drawFilteredRegionCopy(
  ctx: Ctx2D,
  env: RenderEnv,
  effect: Pick<Effect, "x" | "y" | "w" | "h">,
  g: PictureGeometry,
  source: CanvasImageSource,
  rect: Rect,
  filter: string,
): void {
  const s = regionSource(effect, g);
  if (!(s.w > 0 && s.h > 0 && rect.w > 0 && rect.h > 0)) return;
  const [x0, y0] = [Math.floor(s.x), Math.floor(s.y)];
  const [w, h] = [Math.ceil(s.x + s.w) - x0, Math.ceil(s.y + s.h) - y0];
  const shown = deviceBounds(ctx, rect);
  const work = w * h < shown.w * shown.h ? env.scratch(FILTERED_COPY, w, h) : null;
  if (!work) {
    ctx.save();
    ctx.filter = filter;
    drawRegionCopy(ctx, effect, g, source, rect);
    ctx.restore();
    return;
  }
  const q = work.ctx;
  q.save();
  q.setTransform(1, 0, 0, 1, 0, 0);
  q.globalAlpha = 1;
  q.globalCompositeOperation = "source-over";
  q.clearRect(0, 0, w, h);
  // The filter's own layer is as big as the clip: keep it to the part in use.
  q.beginPath();
  q.rect(0, 0, w, h);
  q.clip();
  q.filter = filter;
  q.drawImage(source, x0, y0, w, h, 0, 0, w, h);
  q.restore();
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(work.canvas, s.x - x0, s.y - y0, s.w, s.h, rect.x, rect.y, rect.w, rect.h);
  ctx.restore();
}

/** True when user pixels are device pixels moved by whole pixels: parts drawn there meet without seams. */
export function onWholePixels(ctx: Ctx2D): boolean {
  const t = ctx.getTransform();
  return t.a === 1 && t.b === 0 && t.c === 0 && t.d === 1 && Number.isInteger(t.e) && Number.isInteger(t.f);
}

/** A box of whole pixels, [x0, x1) × [y0, y1). */
export interface PixelBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/**
 * The whole pixels inside `r` (a rectangle on a layer k× the canvas's size, laid with its origin
 * at (ex, ey)) shrunk by `reach` layer pixels; null when none.
 */
export function wholeInside(r: Rect, reach: number, kx: number, ky: number, ex: number, ey: number): PixelBox | null {
  const x0 = Math.ceil(ex + (r.x + reach) / kx);
  const y0 = Math.ceil(ey + (r.y + reach) / ky);
  const x1 = Math.floor(ex + (r.x + r.w - reach) / kx);
  const y1 = Math.floor(ey + (r.y + r.h - reach) / ky);
  return x1 > x0 && y1 > y0 && Number.isFinite(x0 + y0 + x1 + y1) ? { x0, y0, x1, y1 } : null;
}

/** The boxes, four at most and meeting on whole pixels, that make up `outer` less `hole`. */
export function aroundHole(outer: PixelBox, hole: PixelBox | null): PixelBox[] {
  const h = hole && {
    x0: Math.max(outer.x0, hole.x0),
    y0: Math.max(outer.y0, hole.y0),
    x1: Math.min(outer.x1, hole.x1),
    y1: Math.min(outer.y1, hole.y1),
  };
  if (!h || !(h.x1 > h.x0 && h.y1 > h.y0)) return [outer];
  return [
    { ...outer, y1: h.y0 },
    { ...outer, y0: h.y1 },
    { x0: outer.x0, y0: h.y0, x1: h.x0, y1: h.y1 },
    { x0: h.x1, y0: h.y0, x1: outer.x1, y1: h.y1 },
  ].filter((b) => b.x1 > b.x0 && b.y1 > b.y0);
}

const DIM_CANVAS = "effects.dimAround";
const DIM_BAND = "effects.dimAround.band";

/**
 * Darkens the picture round `rect` by `amount`, the cut-out's edge softened by `softness`. The
 * soft edge is drawn at a quarter of the card's resolution (a blur would cost sixteen times as
 * much at full size), at full amount and kept while the cut-out stays put, and stretched over the
 * card at the amount's alpha; away from the cut-out the darkening is uniform, so there, on whole
 * pixels, a plain fill stands in for the stretched draw, and within it the mask is clear.
 */
export function dimAround(
  ctx: Ctx2D,
  env: RenderEnv,
  g: PictureGeometry,
  rect: Rect,
  radius: number,
  amount: number,
  softness: number,
): void {
  if (!(amount > 0.005) || !(g.dw > 0 && g.dh > 0)) return;
  const qw = Math.max(8, Math.round(g.dw / 4));
  const qh = Math.max(8, Math.round(g.dh / 4));
  const work = env.scratch(DIM_CANVAS, qw, qh);
  if (!work) return;
  const [kx, ky] = [qw / g.dw, qh / g.dh];
  const blur = 0.5 + 6 * softness;
  // How far the cut-out's soft edge reaches on the quarter canvas (the blur stops at 3σ).
  const reach = Math.ceil(3 * blur) + 2;
  // The cut-out in the card's own frame: the quarter canvas covers the card, not the canvas.
  const cut = { x: (rect.x - g.ox) * kx, y: (rect.y - g.oy) * ky, w: rect.w * kx, h: rect.h * ky };
  const r = radius * Math.min(kx, ky);
  const key = `${work.canvas.width}x${work.canvas.height} ${cut.x} ${cut.y} ${cut.w} ${cut.h} ${r} ${blur}`;
  const held = env.cache<string>(DIM_CANVAS);
  if (held.get("drawn") !== key || work.fresh) {
    const q = work.ctx;
    q.save();
    q.setTransform(1, 0, 0, 1, 0, 0);
    q.globalAlpha = 1;
    q.globalCompositeOperation = "copy";
    q.fillStyle = "#000000";
    // The whole canvas, not just qw × qh: the stretched draw samples a pixel beyond its corner.
    q.fillRect(0, 0, work.canvas.width, work.canvas.height);
    // The blur's layer is bounded by the clip: only the cut-out's neighbourhood is blurred.
    q.beginPath();
    q.rect(cut.x - reach, cut.y - reach, cut.w + 2 * reach, cut.h + 2 * reach);
    q.clip();
    q.globalCompositeOperation = "destination-out";
    q.filter = `blur(${blur}px)`;
    roundRectPath(q, cut.x, cut.y, cut.w, cut.h, r);
    q.fill();
    q.restore();
    held.set("drawn", key);
  }
  ctx.save();
  clipToPicture(ctx, g);
  // The band round the cut-out, on whole canvas pixels within the card.
  const x0 = Math.max(Math.floor(g.ox), Math.floor(rect.x - (reach + 1) / kx));
  const y0 = Math.max(Math.floor(g.oy), Math.floor(rect.y - (reach + 1) / ky));
  const x1 = Math.min(Math.ceil(g.ox + g.dw), Math.ceil(rect.x + rect.w + (reach + 1) / kx));
  const y1 = Math.min(Math.ceil(g.oy + g.dh), Math.ceil(rect.y + rect.h + (reach + 1) / ky));
  if (!onWholePixels(ctx) || !(x1 > x0 && y1 > y0) || !Number.isFinite(x0 + y0 + x1 + y1)) {
    // Under a fractional transform the parts would meet on visible seams.
    ctx.globalAlpha *= amount;
    ctx.drawImage(work.canvas, 0, 0, qw, qh, g.ox, g.oy, g.dw, g.dh);
  } else {
    ctx.fillStyle = `rgba(0,0,0,${amount})`;
    const [cx0, cy0, cx1, cy1] = [g.ox, g.oy, g.ox + g.dw, g.oy + g.dh];
    ctx.fillRect(cx0, cy0, g.dw, y0 - cy0);
    ctx.fillRect(cx0, y1, g.dw, cy1 - y1);
    ctx.fillRect(cx0, y0, x0 - cx0, y1 - y0);
    ctx.fillRect(x1, y0, cx1 - x1, y1 - y0);
    // Inside its rounded corners and the blur's reach the cut-out is clear: the band less that.
    const inner = { x: cut.x + 0.3 * r, y: cut.y + 0.3 * r, w: cut.w - 0.6 * r, h: cut.h - 0.6 * r };
    const parts = aroundHole({ x0, y0, x1, y1 }, wholeInside(inner, reach, kx, ky, g.ox, g.oy));
    const stretch = (c: Ctx2D, dx: number, dy: number) => {
      for (const b of parts) {
        const [w, h] = [b.x1 - b.x0, b.y1 - b.y0];
        c.drawImage(work.canvas, (b.x0 - g.ox) * kx, (b.y0 - g.oy) * ky, w * kx, h * ky, b.x0 - dx, b.y0 - dy, w, h);
      }
    };
    // The stretched band is kept beside the mask and copied pixel for pixel, a fraction of the
    // stretch's cost.
    const [w, h] = [x1 - x0, y1 - y0];
    const band = env.scratch(DIM_BAND, w, h);
    ctx.globalAlpha *= amount;
    if (!band) stretch(ctx, 0, 0);
    else {
      const bandKey = `${key} ${x0 - g.ox} ${y0 - g.oy} ${w}x${h} ${g.dw}x${g.dh}`;
      if (held.get("band") !== bandKey || band.fresh) {
        const c = band.ctx;
        c.save();
        c.setTransform(1, 0, 0, 1, 0, 0);
        c.globalAlpha = 1;
        c.globalCompositeOperation = "source-over";
        c.imageSmoothingEnabled = true;
        c.clearRect(0, 0, band.canvas.width, band.canvas.height);
        stretch(c, x0, y0);
        c.restore();
        held.set("band", bandKey);
      }
      ctx.drawImage(band.canvas, 0, 0, w, h, x0, y0, w, h);
    }
  }
  ctx.restore();
}

const FROST_CANVAS = "effects.frostedPlate";

/**
 * A frosted plate: what is drawn under `rect` blurred and saturated within `path`'s clip, then a
 * dark or light tint and a sheen. The pixels are found through the current transform, so a plate
 * that pops (scaled) or floats (moved) frosts what lies under it on the canvas.
 */
export function frostedPlate(ctx: Ctx2D, env: RenderEnv, rect: Rect, dark: boolean, size: number, path: () => void): void {
  if (!(rect.w > 0 && rect.h > 0)) return;
  const d = Math.max(4, 0.02 * size);
  const grow = Math.ceil(2 * d);
  const box = clipToCanvas(
    deviceBounds(ctx, { x: rect.x - grow, y: rect.y - grow, w: rect.w + 2 * grow, h: rect.h + 2 * grow }),
    ctx.canvas.width,
    ctx.canvas.height,
  );
  const canvas = ctx.canvas;
  ctx.save();
  path();
  ctx.clip();
  if (box) {
    const { x: x0, y: y0, w: bw, h: bh } = box;
    const work = env.scratch(FROST_CANVAS, bw, bh);
    if (work) {
      work.ctx.clearRect(0, 0, bw, bh);
      work.ctx.drawImage(canvas as CanvasImageSource, x0, y0, bw, bh, 0, 0, bw, bh);
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.filter = `blur(${d.toFixed(1)}px) saturate(1.3)`;
      ctx.drawImage(work.canvas, 0, 0, bw, bh, x0, y0, bw, bh);
      ctx.restore();
    }
  }
  ctx.fillStyle = dark ? "rgba(18,18,22,0.62)" : "rgba(255,255,255,0.66)";
  ctx.fillRect(rect.x, rect.y, rect.w, rect.h);
  const sheen = ctx.createLinearGradient(0, rect.y, 0, rect.y + rect.h);
  sheen.addColorStop(0, `rgba(255,255,255,${dark ? 0.1 : 0.55})`);
  sheen.addColorStop(0.45, "rgba(255,255,255,0)");
  sheen.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = sheen;
  ctx.fillRect(rect.x, rect.y, rect.w, rect.h);
  ctx.restore();
}
