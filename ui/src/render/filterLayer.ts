// Blurred drawing through a layer of its own. Chromium's software canvas runs every filtered draw
// through a layer as big as the clip, so a blurred word on a 1080p frame costs as much as blurring
// the whole frame, once per fill, stroke and glow pass. Here the passes go unfiltered into a layer
// bounded by what they cover, and that layer is blurred once, at a lower resolution when the
// radius is large (a wide blur has no detail to lose), then laid onto the frame.
import type { RenderEnv } from "./env";
import type { Ctx2D, Rect } from "./types";

/** Above this radius the layer is blurred at reduced resolution, keeping the radius there at this. */
const FULL_RES_RADIUS = 6;
/** The least share of full resolution a layer is blurred at. */
const MIN_SCALE = 1 / 16;

export interface BlurredDraw {
  /** Gaussian radius (standard deviation) in canvas pixels, as in CSS blur(). */
  radiusPx: number;
  /** What `draw` covers in the context's current coordinates. */
  bounds: Rect;
  /** Canvas pixels by which shadows reach past `bounds` (shadows ignore the transform). */
  shadowPx: number;
  /** Draws the passes; called with the context's transform, alpha and text settings. */
  draw(ctx: Ctx2D): void;
}

function deviceBox(ctx: Ctx2D, r: Rect, grow: number): Rect {
  const m = ctx.getTransform();
  const xs: number[] = [];
  const ys: number[] = [];
  for (const [x, y] of [
    [r.x, r.y],
    [r.x + r.w, r.y],
    [r.x, r.y + r.h],
    [r.x + r.w, r.y + r.h],
  ]) {
    xs.push(m.a * x + m.c * y + m.e);
    ys.push(m.b * x + m.d * y + m.f);
  }
  const { width, height } = ctx.canvas;
  // What lies just off the canvas still blurs into it.
  const x0 = Math.max(-grow, Math.floor(Math.min(...xs) - grow));
  const y0 = Math.max(-grow, Math.floor(Math.min(...ys) - grow));
  const x1 = Math.min(width + grow, Math.ceil(Math.max(...xs) + grow));
  const y1 = Math.min(height + grow, Math.ceil(Math.max(...ys) + grow));
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/** The filter text for a blur of r pixels. */
export const blurFilter = (r: number): string => `blur(${r.toFixed(1)}px)`;

/**
 * Draws `job.draw` as if through ctx.filter = blur(radius). Falls back to the canvas filter
 * itself when no work canvas can be had. Leaves the context's state as it found it.
 */
export function drawBlurred(ctx: Ctx2D, env: RenderEnv | undefined, job: BlurredDraw): void {
  const r = job.radiusPx;
  if (!(r > 0) || !Number.isFinite(r)) {
    job.draw(ctx);
    return;
  }
  const grow = Math.ceil(3 * r + Math.max(0, job.shadowPx) + 2);
  const box = deviceBox(ctx, job.bounds, grow);
  if (!(box.w > 0 && box.h > 0) || !Number.isFinite(box.w + box.h)) return;
  const scale = Math.max(MIN_SCALE, Math.min(1, FULL_RES_RADIUS / r));
  const sw = Math.max(1, Math.ceil(box.w * scale));
  const sh = Math.max(1, Math.ceil(box.h * scale));
  const layer = env?.scratch("filter-layer", box.w, box.h);
  const blurred = layer && env?.scratch("filter-layer-blurred", sw, sh);
  if (!layer || !blurred) {
    ctx.save();
    ctx.filter = blurFilter(r);
    job.draw(ctx);
    ctx.restore();
    return;
  }

  const m = ctx.getTransform();
  const L = layer.ctx;
  L.save();
  L.setTransform(1, 0, 0, 1, 0, 0);
  L.clearRect(0, 0, box.w, box.h);
  L.setTransform(m.a, m.b, m.c, m.d, m.e - box.x, m.f - box.y);
  // The passes keep their own alpha, so each is as translucent as it would be drawn directly.
  L.globalAlpha = ctx.globalAlpha;
  L.globalCompositeOperation = "source-over";
  L.filter = "none";
  L.font = ctx.font;
  L.textAlign = ctx.textAlign;
  L.textBaseline = ctx.textBaseline;
  job.draw(L);
  L.restore();

  const B = blurred.ctx;
  B.save();
  B.setTransform(1, 0, 0, 1, 0, 0);
  B.clearRect(0, 0, sw, sh);
  // The filter's own layer is as big as the clip: keep it to the part in use.
  B.beginPath();
  B.rect(0, 0, sw, sh);
  B.clip();
  B.globalAlpha = 1;
  B.globalCompositeOperation = "source-over";
  B.imageSmoothingEnabled = true;
  B.filter = blurFilter(r * scale);
  B.drawImage(layer.canvas, 0, 0, box.w, box.h, 0, 0, box.w * scale, box.h * scale);
  B.restore();

  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.filter = "none";
  ctx.shadowColor = "transparent";
  ctx.imageSmoothingEnabled = true;
  ctx.drawImage(blurred.canvas, 0, 0, box.w * scale, box.h * scale, box.x, box.y, box.w, box.h);
  ctx.restore();
}
