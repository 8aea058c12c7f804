import type { Ctx2D } from "../types";

/**
 * Begins a new path holding a rounded rectangle; the caller fills, strokes or clips it. The
 * radius never goes negative (a negative size or radius would make arcTo throw and fail the
 * frame) and is 0 when not finite.
 */
export function roundRectPath(ctx: Ctx2D, x: number, y: number, w: number, h: number, r: number): void {
  const limited = Math.min(r, w / 2, h / 2);
  const rr = Number.isFinite(limited) && limited > 0 ? limited : 0;
  ctx.beginPath();
  ctx.moveTo(x + rr, y);
  ctx.arcTo(x + w, y, x + w, y + h, rr);
  ctx.arcTo(x + w, y + h, x, y + h, rr);
  ctx.arcTo(x, y + h, x, y, rr);
  ctx.arcTo(x, y, x + w, y, rr);
  ctx.closePath();
}
