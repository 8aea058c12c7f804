// Text with glow, drop shadow and outline. These leave the shadow colour transparent, and the
// fill, line join, line width and shadow blur and offset as they set them: callers that need
// those back wrap the call in save and restore.
import { withAlpha } from "../../base/alpha";
import { graphemes } from "../../base/graphemes";
import type { Ctx2D } from "../types";

export type TextFill = string | CanvasGradient | CanvasPattern;

export function fillGlowText(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  fill: TextFill,
  outline: number,
  outlineColor: string,
  shadow: number,
  sizePx: number,
  shadowColor = "#000000",
  glow = 0,
  glowColor = "#ffd640",
): void {
  if (glow > 0.01) {
    ctx.save();
    ctx.shadowColor = withAlpha(glowColor, 0.9);
    ctx.shadowBlur = sizePx * (0.25 + 0.7 * glow);
    ctx.shadowOffsetY = 0;
    ctx.fillStyle = withAlpha(glowColor, 0.35 * glow);
    // The second pass deepens the halo.
    ctx.fillText(text, x, y);
    ctx.fillText(text, x, y);
    ctx.restore();
  }
  if (shadow > 0.01) {
    ctx.shadowColor = withAlpha(shadowColor, 0.7 * shadow);
    ctx.shadowBlur = sizePx * 0.35 * shadow;
    ctx.shadowOffsetY = sizePx * 0.06 * shadow;
  } else {
    ctx.shadowColor = "transparent";
  }
  if (outline > 0.01) {
    ctx.lineJoin = "round";
    ctx.lineWidth = Math.max(1, sizePx * 0.16 * outline);
    ctx.strokeStyle = outlineColor;
    ctx.strokeText(text, x, y);
    // Only the stroke carries the drop shadow.
    ctx.shadowColor = "transparent";
  }
  ctx.fillStyle = fill;
  ctx.fillText(text, x, y);
  ctx.shadowColor = "transparent";
}

/** fillGlowText's parameters from `fill` on. */
type GlowStyle = Parameters<typeof fillGlowText> extends [Ctx2D, string, number, number, ...infer R] ? R : never;

/**
 * `spacing` extra pixels after every character (grapheme, so an emoji stays whole); each
 * character gets its own glow, shadow and outline.
 */
export function fillSpacedText(ctx: Ctx2D, text: string, x: number, y: number, spacing: number, ...style: GlowStyle): void {
  const chars = graphemes(text);
  if (Math.abs(spacing) < 0.01 || chars.length < 2) {
    fillGlowText(ctx, text, x, y, ...style);
    return;
  }
  let cx = x;
  for (const ch of chars) {
    fillGlowText(ctx, ch, cx, y, ...style);
    cx += ctx.measureText(ch).width + spacing;
  }
}
