// Where things land in canvas pixels: a rectangle under the transform, a box on the canvas, a
// work layer's place on the canvas it is laid onto.
import type { Ctx2D, Rect } from "../../types";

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

/** The box clipped to a canvas's pixels, whole pixels outward; null when nothing is left. */
export function clipToCanvas(r: Rect, width: number, height: number): Rect | null {
  const x0 = Math.max(0, Math.floor(r.x));
  const y0 = Math.max(0, Math.floor(r.y));
  const x1 = Math.min(width, Math.ceil(r.x + r.w));
  const y1 = Math.min(height, Math.ceil(r.y + r.h));
  if (!(x1 - x0 >= 1 && y1 - y0 >= 1)) return null;
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/**
 * Where pixel q of `layer` lies on the canvas of `onto`, for a layer drawn with onto's transform
 * moved and scaled: q × scale + (dx, dy).
 */
export function layerPlace(onto: Ctx2D, layer: Ctx2D): { dx: number; dy: number; scale: number } {
  const m = onto.getTransform();
  const l = layer.getTransform();
  // onto · layer⁻¹, applied to the layer's origin and to one pixel along x.
  const det = l.a * l.d - l.b * l.c;
  const toUser = (qx: number, qy: number) => {
    const [x, y] = [qx - l.e, qy - l.f];
    return [(l.d * x - l.c * y) / det, (-l.b * x + l.a * y) / det];
  };
  const toCanvas = ([x, y]: number[]) => [m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f];
  const [p0, p1] = [toCanvas(toUser(0, 0)), toCanvas(toUser(1, 0))];
  return { dx: p0[0], dy: p0[1], scale: Math.hypot(p1[0] - p0[0], p1[1] - p0[1]) };
}
