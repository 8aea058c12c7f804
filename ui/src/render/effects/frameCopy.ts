// One page-wide copy of the finished frame for the passes that redraw it (grade, glitch): drawing
// a canvas onto itself makes the browser snapshot it on every call, a copy is taken once.
import type { RenderEnv, Scratch } from "../env";
import type { Ctx2D } from "../types";

const FRAME_COPY = "effects.frameCopy";

/**
 * The canvas's device pixels, as they are now, at the top left of the shared copy canvas, passed
 * through `filter` on the way (cheaper than filtering a draw that blends onto the frame); null
 * when no 2D context can be had (the caller then skips its pass for the frame).
 */
export function copyFrame(ctx: Ctx2D, env: RenderEnv, filter = "none"): Scratch | null {
  const { width, height } = ctx.canvas;
  if (!(width > 0 && height > 0)) return null;
  const work = env.scratch(FRAME_COPY, width, height);
  if (!work) return null;
  const q = work.ctx;
  q.save();
  q.setTransform(1, 0, 0, 1, 0, 0);
  q.globalAlpha = 1;
  q.filter = filter;
  q.globalCompositeOperation = "copy";
  q.drawImage(ctx.canvas as CanvasImageSource, 0, 0);
  q.restore();
  return work;
}
