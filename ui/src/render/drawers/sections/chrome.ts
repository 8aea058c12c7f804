// Cut-in and cut-out transitions, and the chrome over a card: frame and progress bar.
import { easeOutCubic } from "../../../base/easing";
import { clamp01 } from "../../../base/math";
import type { Ctx2D } from "../../types";
import { mulAlpha, rgba, type SectionPalette } from "./util";

/**
 * Applies one transition at progress p (alpha, transform or clip) and answers the blur radius
 * it asks for in pixels, 0 for none; the caller applies the filter.
 */
export function applyTransition(ctx: Ctx2D, key: string, p: number, entering: boolean, W: number, H: number, R: number): number {
  if (key === "none" || !(p < 1)) return 0;
  const e = easeOutCubic(p);
  switch (key) {
    case "fade":
      mulAlpha(ctx, e);
      return 0;
    case "slide":
      ctx.translate((entering ? 1 : -1) * (1 - e) * 0.25 * W, 0);
      mulAlpha(ctx, e);
      return 0;
    case "wipe":
      ctx.beginPath();
      if (entering) ctx.rect(0, 0, e * W, H);
      else ctx.rect((1 - e) * W, 0, W - (1 - e) * W, H);
      ctx.clip();
      return 0;
    case "zoom": {
      const k = entering ? 0.9 + 0.1 * e : 1.1 - 0.1 * e;
      ctx.translate(W / 2, H / 2);
      ctx.scale(k, k);
      ctx.translate(-W / 2, -H / 2);
      mulAlpha(ctx, e);
      return 0;
    }
    case "blur":
      mulAlpha(ctx, e);
      return Math.round((1 - e) * 0.03 * R * 10) / 10;
    default:
      return 0;
  }
}

export function drawSectionFrame(ctx: Ctx2D, W: number, H: number, kind: string, f: number, palette: SectionPalette): void {
  if (kind === "none" || !(f > 0.005)) return;
  const s = Math.min(W, H);
  const q = 0.035 * s;
  const [x0, y0, w, h] = [q, q, W - 2 * q, H - 2 * q];
  ctx.save();
  mulAlpha(ctx, f);
  switch (kind) {
    case "line":
      ctx.strokeStyle = rgba(palette.text, 0.4);
      ctx.lineWidth = Math.max(1, 0.002 * s);
      ctx.strokeRect(x0, y0, w, h);
      break;
    case "corners": {
      const arm = 0.06 * s;
      ctx.strokeStyle = palette.accent;
      ctx.lineWidth = Math.max(2, 0.005 * s);
      ctx.lineCap = "round";
      ctx.beginPath();
      for (const [cx, cy, sx, sy] of [
        [x0, y0, 1, 1],
        [x0 + w, y0, -1, 1],
        [x0, y0 + h, 1, -1],
        [x0 + w, y0 + h, -1, -1],
      ]) {
        ctx.moveTo(cx + sx * arm, cy);
        ctx.lineTo(cx, cy);
        ctx.lineTo(cx, cy + sy * arm);
      }
      ctx.stroke();
      break;
    }
    case "mat":
      ctx.beginPath();
      ctx.rect(0, 0, W, H);
      ctx.rect(x0, y0, w, h);
      ctx.fillStyle = rgba(palette.text, 0.07);
      ctx.fill("evenodd");
      ctx.strokeStyle = rgba(palette.text, 0.25);
      ctx.lineWidth = 1;
      ctx.strokeRect(x0, y0, w, h);
      break;
  }
  ctx.restore();
}

export function drawProgressBar(
  ctx: Ctx2D,
  W: number,
  H: number,
  R: number,
  local: number,
  duration: number,
  f: number,
  palette: SectionPalette,
): void {
  if (!(f > 0)) return;
  const h = Math.max(2, 0.006 * R);
  ctx.save();
  mulAlpha(ctx, f);
  ctx.fillStyle = rgba(palette.text, 0.15);
  ctx.fillRect(0, H - h, W, h);
  ctx.fillStyle = palette.accent;
  ctx.fillRect(0, H - h, W * clamp01(local / Math.max(0.1, duration)), h);
  ctx.restore();
}
