// Where a work layer's pixels land on the canvas it is laid onto.
import type { Ctx2D } from "../../types";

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
