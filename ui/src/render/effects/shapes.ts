// Outlines and plate rules the effect drawers share.
import { hexToRgb, isHexColor } from "../../base/color";
import type { EffectFields } from "../../model/elements/effect";
import { roundRectPath } from "../text/path";
import type { Ctx2D } from "../types";

/** Begins a path of `shape` filling the rectangle; the caller fills, strokes or clips it. */
export function shapePath(ctx: Ctx2D, shape: string, x: number, y: number, w: number, h: number): void {
  const side = Math.min(w, h);
  switch (shape) {
    case "rounded":
      return roundRectPath(ctx, x, y, w, h, 0.22 * side);
    case "square":
      return roundRectPath(ctx, x, y, w, h, 0.06 * side);
    case "pill":
      return roundRectPath(ctx, x, y, w, h, side / 2);
    case "hex": {
      const cy = y + h / 2;
      ctx.beginPath();
      ctx.moveTo(x + w / 4, y);
      ctx.lineTo(x + (3 * w) / 4, y);
      ctx.lineTo(x + w, cy);
      ctx.lineTo(x + (3 * w) / 4, y + h);
      ctx.lineTo(x + w / 4, y + h);
      ctx.lineTo(x, cy);
      ctx.closePath();
      return;
    }
    default:
      ctx.beginPath();
      // A negative radius would throw and lose the frame.
      ctx.ellipse(x + w / 2, y + h / 2, Math.max(0, w / 2), Math.max(0, h / 2), 0, 0, 2 * Math.PI);
  }
}

export function shapePerimeter(shape: string, w: number, h: number): number {
  const side = Math.min(w, h);
  switch (shape) {
    case "hex":
      return w + 4 * Math.hypot(w / 4, h / 2);
    case "pill":
      return 2 * (w + h) - (4 - Math.PI) * side;
    case "rounded":
      return 2 * (w + h) - (4 - Math.PI) * 0.44 * side;
    case "square":
      return 2 * (w + h);
    default: {
      const [a, b] = [w / 2, h / 2];
      return Math.PI * (3 * (a + b) - Math.sqrt((3 * a + b) * (a + 3 * b)));
    }
  }
}

/** Corner radius of a label plate. */
export function plateRadius(pillShape: EffectFields["pillShape"] | string, height: number, size: number): number {
  if (pillShape === "pill") return height / 2;
  if (pillShape === "square") return 0.12 * size;
  return 0.42 * size;
}

/** Luma of "#rrggbb" on 0 … 1; 0.5 for anything else. Plates go dark behind light text. */
export function colourLightness(colour: string): number {
  const rgb = isHexColor(colour) ? hexToRgb(colour) : null;
  return rgb ? (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255 : 0.5;
}
