// Reading the recording's picture for a drawer. The source frame may hold more than the picture
// (a region recording keeps the whole monitor; a project crop leaves the rest in the frame), so
// every read is cut to the picture's own rectangle: nothing cropped away reaches a frame.
import type { Ctx2D, PictureSource, Rect } from "../types";

/**
 * Draws the picture's rectangle s (picture pixels; the picture starts at (ox, oy) in its
 * source) into d, leaving out whatever part of s lies outside the picture.
 */
export function drawPictureRect(ctx: Ctx2D, picture: PictureSource, ox: number, oy: number, s: Rect, d: Rect): void {
  if (!(s.w > 0 && s.h > 0)) return;
  const x0 = Math.max(s.x, 0);
  const y0 = Math.max(s.y, 0);
  const x1 = Math.min(s.x + s.w, picture.width);
  const y1 = Math.min(s.y + s.h, picture.height);
  if (!(x1 > x0 && y1 > y0)) return;
  const [kx, ky] = [d.w / s.w, d.h / s.h];
  ctx.drawImage(
    picture.source,
    ox + x0,
    oy + y0,
    x1 - x0,
    y1 - y0,
    d.x + (x0 - s.x) * kx,
    d.y + (y0 - s.y) * ky,
    (x1 - x0) * kx,
    (y1 - y0) * ky,
  );
}
