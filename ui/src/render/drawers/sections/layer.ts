// Filtered drawing through a bounded layer. Chromium's software canvas runs each filtered draw
// through a layer as big as the clip, so a unit of several passes (glow, outline, fill) or a
// whole transitioned card is drawn unfiltered into a work canvas no bigger than it needs, then
// drawn back once through the filter.
import type { Ctx2D, Rect } from "../../types";
import { sectionState } from "./state";

/** The rectangle's bounding box in canvas pixels under the context's transform. */
export function deviceBounds(ctx: Ctx2D, r: Rect): Rect {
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
  const [x0, y0] = [Math.min(...xs), Math.min(...ys)];
  return { x: x0, y: y0, w: Math.max(...xs) - x0, h: Math.max(...ys) - y0 };
}

/** How much the transform scales lengths (the square root of its area factor). */
export function transformScale(ctx: Ctx2D): number {
  const m = ctx.getTransform();
  return Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
}

/** The box clipped to a canvas's pixels, whole pixels outward; null when nothing is left. */
export function clipToCanvas(r: Rect, width: number, height: number): Rect | null {
  const x0 = Math.max(0, Math.floor(r.x));
  const y0 = Math.max(0, Math.floor(r.y));
  const x1 = Math.min(width, Math.ceil(r.x + r.w));
  const y1 = Math.min(height, Math.ceil(r.y + r.h));
  if (!(x1 - x0 >= 1 && y1 - y0 >= 1)) return null;
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

const TEXT_STATE = ["font", "textAlign", "textBaseline", "direction", "letterSpacing", "wordSpacing", "fontKerning"] as const;

/**
 * Draws `draw` blurred by `blurPx` canvas pixels, as one filtered draw. `bounds` (user
 * space) must hold everything drawn; `pad` more pixels are kept round it for shadows. The
 * callback gets the layer's context, with the caller's transform and text state, and where the
 * layer's pixel (0, 0) lies on the caller's canvas.
 */
export function drawBlurred(
  ctx: Ctx2D,
  name: string,
  blurPx: number,
  bounds: Rect,
  pad: number,
  draw: (g: Ctx2D, dx: number, dy: number) => void,
): void {
  const env = sectionState.env;
  // Canvas filters measure in canvas pixels whatever the transform; the layer's draw matches that.
  const radius = blurPx;
  const grow = 3 * radius + pad * transformScale(ctx);
  const box = deviceBounds(ctx, bounds);
  const region = clipToCanvas(
    { x: box.x - grow, y: box.y - grow, w: box.w + 2 * grow, h: box.h + 2 * grow },
    ctx.canvas.width,
    ctx.canvas.height,
  );
  if (!region) return;
  const layer = env?.scratch(name, region.w, region.h);
  if (!layer) {
    ctx.save();
    ctx.filter = `blur(${blurPx.toFixed(1)}px)`;
    draw(ctx, 0, 0);
    ctx.restore();
    return;
  }
  const g = layer.ctx;
  const m = ctx.getTransform();
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(0, 0, region.w, region.h);
  g.setTransform(m.a, m.b, m.c, m.d, m.e - region.x, m.f - region.y);
  const from = ctx as unknown as Record<string, unknown>;
  const to = g as unknown as Record<string, unknown>;
  for (const key of TEXT_STATE) if (key in ctx) to[key] = from[key];
  draw(g, region.x, region.y);
  g.restore();
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.filter = `blur(${radius.toFixed(1)}px)`;
  ctx.drawImage(layer.canvas, 0, 0, region.w, region.h, region.x, region.y, region.w, region.h);
  ctx.restore();
}
