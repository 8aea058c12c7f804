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

/** Where a layer's pixel q lies on the canvas it is drawn onto: q × scale + (dx, dy). */
export interface LayerPlace {
  dx: number;
  dy: number;
  scale: number;
}

/**
 * Draws `draw` blurred by `blurPx` canvas pixels, as one filtered draw. `bounds` (user space)
 * must hold everything drawn; `pad` more pixels are kept round it for shadows. The callback gets
 * the layer's context, with the caller's transform and text state, and where the layer lies on
 * the caller's canvas.
 */
export function drawBlurred(
  ctx: Ctx2D,
  name: string,
  blurPx: number,
  bounds: Rect,
  pad: number,
  draw: (g: Ctx2D, place: LayerPlace) => void,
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
  // A filtered draw costs by its pixels, not its radius: a big layer (a whole card) is blurred at
  // half size or less unless the blur is faint; a unit's small layer keeps its sharpness.
  const big = region.w * region.h >= 250_000;
  const down = !big || radius < 0.5 ? 1 : Math.max(2, Math.min(4, Math.floor(radius / 4)));
  const [lw, lh] = [Math.ceil(region.w / down), Math.ceil(region.h / down)];
  const layer = env?.scratch(name, lw, lh);
  const blurred = down > 1 ? env?.scratch(`${name}-blur`, lw, lh) : layer;
  if (!layer || !blurred) {
    ctx.save();
    ctx.filter = `blur(${blurPx.toFixed(1)}px)`;
    draw(ctx, { dx: 0, dy: 0, scale: 1 });
    ctx.restore();
    return;
  }
  const g = layer.ctx;
  const m = ctx.getTransform();
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.clearRect(0, 0, lw, lh);
  g.setTransform(m.a / down, m.b / down, m.c / down, m.d / down, (m.e - region.x) / down, (m.f - region.y) / down);
  const from = ctx as unknown as Record<string, unknown>;
  const to = g as unknown as Record<string, unknown>;
  for (const key of TEXT_STATE) if (key in ctx) to[key] = from[key];
  draw(g, { dx: region.x, dy: region.y, scale: down });
  g.restore();
  if (down > 1) {
    const b = blurred.ctx;
    b.save();
    b.setTransform(1, 0, 0, 1, 0, 0);
    b.globalCompositeOperation = "copy";
    b.filter = `blur(${(radius / down).toFixed(1)}px)`;
    b.drawImage(layer.canvas, 0, 0, lw, lh, 0, 0, lw, lh);
    b.restore();
  }
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.imageSmoothingEnabled = true;
  if (down === 1) ctx.filter = `blur(${radius.toFixed(1)}px)`;
  ctx.drawImage(blurred.canvas, 0, 0, lw, lh, region.x, region.y, region.w, region.h);
  ctx.restore();
}
