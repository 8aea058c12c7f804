// What surrounds the feed: the soft drop shadow (blurred once into a cached mask), the border
// styles, the name tag and the backdrop behind a bubble.
import { withAlpha } from "../../../base/alpha";
import { isHexColor } from "../../../base/color";
import { clamp01 } from "../../../base/math";
import type { WebcamStyle } from "../../../model/webcamStyle";
import type { RenderEnv } from "../../env";
import { roundRectPath } from "../../text/path";
import type { Ctx2D, Rect } from "../../types";
import { webcamShapePath } from "./outline";
import { isOn, isPointedShape, lookShape, numOr, textOr } from "./values";

/** Begins a path holding the outline inset by the given amount (grown when negative). */
export type OutlinePath = (inset: number) => void;

const MAX_MASKS = 48;
const MASK_STEP = 8;

type MaskCanvas = CanvasImageSource & { width: number; height: number };

/**
 * The blurred outline as a picture, made once per shape (or corner radius), 8-pixel size step
 * and blur, so a bubble that moves or breathes never blurs again.
 */
function shadowMask(
  env: RenderEnv,
  look: Pick<WebcamStyle, "shape" | "corner">,
  radius: number | null,
  qw: number,
  qh: number,
  blur: number,
  margin: number,
): MaskCanvas | null {
  // The mask is drawn from the rounded radius or corner its key names, so a cached mask is the one its key asks for.
  const r = radius !== null ? Math.round(radius) : null;
  const shape = { shape: lookShape(look), corner: Number(numOr(look.corner, 0.18).toFixed(2)) };
  const key = `${r !== null ? `rr${r}` : `${shape.shape}${shape.corner.toFixed(2)}`}|${qw}|${qh}|${blur}`;
  const cache = env.cache<MaskCanvas>("webcam-shadow");
  const known = cache.get(key);
  if (known) return known;
  const g = env.canvas(qw + 2 * margin, qh + 2 * margin);
  if (!g) return null;
  g.filter = `blur(${blur}px)`;
  g.fillStyle = "#000";
  if (r !== null) roundRectPath(g, margin, margin, qw, qh, r);
  else webcamShapePath(g, shape, { x: margin, y: margin, w: qw, h: qh });
  g.fill();
  g.filter = "none";
  if (cache.size >= MAX_MASKS) cache.clear();
  const mask = g.canvas as MaskCanvas;
  cache.set(key, mask);
  return mask;
}

/** The soft shadow under rect: a rounded rectangle of the radius, or the look's shape without one. */
export function drawWebcamShadow(ctx: Ctx2D, look: WebcamStyle, rect: Rect, radius: number | null, env: RenderEnv): void {
  const strength = clamp01(numOr(look.shadowStrength, 0.6));
  const { x, y, w, h } = rect;
  if (!isOn(look.shadow) || strength <= 0.01 || !(w >= 2 && h >= 2)) return;
  const softness = clamp01(numOr(look.shadowSoft, 0.5));
  const lift = clamp01(numOr(look.shadowLift, 0.4));
  const blur = Math.max(2, Math.round(Math.min(w, h) * (0.03 + 0.14 * softness)));
  const qw = Math.max(MASK_STEP, Math.round(w / MASK_STEP) * MASK_STEP);
  const qh = Math.max(MASK_STEP, Math.round(h / MASK_STEP) * MASK_STEP);
  const g = Math.ceil(2.5 * blur);
  const mask = shadowMask(env, look, radius, qw, qh, blur, g);
  if (!mask) return;
  const [sx, sy] = [w / qw, h / qh];
  ctx.save();
  ctx.globalAlpha *= 0.8 * strength;
  ctx.drawImage(mask, x - g * sx, y - g * sy + Math.min(w, h) * (0.01 + lift * 0.12), (qw + 2 * g) * sx, (qh + 2 * g) * sy);
  ctx.restore();
}

const stroke = (ctx: Ctx2D, path: OutlinePath, inset: number, width: number): void => {
  path(inset);
  ctx.lineWidth = width;
  ctx.stroke();
};

/** The outline in the look's border style; path traces it inset by a given amount. */
export function drawWebcamBorder(ctx: Ctx2D, look: WebcamStyle, rect: Rect, width: number, path: OutlinePath): void {
  const c = textOr(look.borderColor, "#ffffff");
  ctx.save();
  ctx.lineJoin = "round";
  ctx.strokeStyle = c;
  switch (look.borderStyle) {
    case "double": {
      const d = Math.max(1, 0.4 * width);
      stroke(ctx, path, d / 2, d);
      stroke(ctx, path, width - d / 2, Math.max(1, 0.7 * d));
      break;
    }
    case "gradient": {
      const g = ctx.createLinearGradient(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
      g.addColorStop(0, c);
      g.addColorStop(0.5, textOr(look.borderColor2, "#f472b6"));
      g.addColorStop(1, c);
      ctx.strokeStyle = g;
      stroke(ctx, path, width / 2, width);
      break;
    }
    case "glow": {
      const alpha = ctx.globalAlpha;
      for (const [factor, a] of [
        [3.2, 0.14],
        [2, 0.28],
      ]) {
        ctx.globalAlpha = alpha * a;
        stroke(ctx, path, -width * (factor - 1) * 0.5, width * factor);
      }
      ctx.globalAlpha = alpha;
      stroke(ctx, path, width / 2, width);
      break;
    }
    default:
      stroke(ctx, path, width / 2, width);
  }
  ctx.restore();
}

/** The name tag pill: hanging off the bubble's bottom edge, or inside it above the bottom. */
export function drawNameTag(ctx: Ctx2D, look: WebcamStyle, rect: Rect, rel = 0.12): void {
  const label = typeof look.label === "string" ? look.label.trim() : "";
  if (label === "") return;
  const m = Math.min(rect.w, rect.h);
  const f = Math.max(9, m * rel * numOr(look.labelSize, 1));
  ctx.save();
  ctx.font = `800 ${f.toFixed(1)}px Manrope, "Segoe UI", sans-serif`;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  const p = 1.75 * f;
  const pw = ctx.measureText(label).width + 1.5 * f;
  const cx = rect.x + rect.w / 2;
  const bottom = rect.y + rect.h;
  const top = look.labelPos === "inside" ? bottom - p - m * (isPointedShape(lookShape(look)) ? 0.16 : 0.07) : bottom - 0.3 * p;
  const alpha = ctx.globalAlpha;
  ctx.globalAlpha = alpha * 0.35;
  ctx.fillStyle = "#000";
  roundRectPath(ctx, cx - pw / 2, top + 0.12 * p, pw, p, p / 2);
  ctx.fill();
  ctx.globalAlpha = alpha;
  ctx.fillStyle = textOr(look.labelBg, "#141414");
  roundRectPath(ctx, cx - pw / 2, top, pw, p, p / 2);
  ctx.fill();
  ctx.fillStyle = textOr(look.labelColor, "#ffffff");
  ctx.fillText(label, cx, top + p / 2 + 0.04 * f);
  ctx.restore();
}

// The glow needs the colour at two opacities, which only "#rrggbb" can be given; the ring and
// the plate take any colour text.
const backdropColour = (look: Pick<WebcamStyle, "backdropColor">): string =>
  isHexColor(look.backdropColor) ? look.backdropColor : "#de5527";

/** Ring, glow or plate behind the camera; path traces its outline inset by a given amount. */
export function drawWebcamBackdrop(ctx: Ctx2D, look: WebcamStyle, rect: Rect, path?: OutlinePath): void {
  const kind = look.backdrop;
  if (typeof kind !== "string" || kind === "none") return;
  const m = Math.min(rect.w, rect.h);
  if (!(m > 0)) return;
  const a = Math.max(0.02, numOr(look.backdropSize, 0.35)) * m * 0.5;
  const outline: OutlinePath = path ?? ((inset) => webcamShapePath(ctx, look, rect, inset));
  const colour = backdropColour(look);
  ctx.save();
  if (kind === "glow") {
    const big = { x: rect.x - a, y: rect.y - a, w: rect.w + 2 * a, h: rect.h + 2 * a };
    const [cx, cy] = [rect.x + rect.w / 2, rect.y + rect.h / 2];
    const g = ctx.createRadialGradient(cx, cy, 0.35 * m, cx, cy, Math.max(big.w, big.h) / 2);
    g.addColorStop(0, withAlpha(colour, 0.55));
    g.addColorStop(1, withAlpha(colour, 0));
    ctx.fillStyle = g;
    ctx.fillRect(big.x, big.y, big.w, big.h);
  } else if (kind === "plate") {
    ctx.fillStyle = textOr(look.backdropColor, colour);
    outline(-a);
    ctx.fill();
  } else {
    ctx.globalAlpha *= 0.55;
    ctx.strokeStyle = textOr(look.backdropColor, colour);
    ctx.lineWidth = Math.max(2, a);
    outline(-a / 2);
    ctx.stroke();
  }
  ctx.restore();
}
