// Text with glow, drop shadow and outline. These leave the shadow colour transparent, and the
// fill, line join, line width and shadow blur and offset as they set them: callers that need
// those back wrap the call in save and restore.
import { withAlpha } from "../../base/alpha";
import { graphemes } from "../../base/graphemes";
import type { Ctx2D, Rect } from "../types";

export type TextFill = string | CanvasGradient | CanvasPattern;

/** A canvas shadow: blur as `shadowBlur` takes it, the colour with its alpha, offsets in canvas pixels. */
export interface ShadowSpec {
  blur: number;
  color: string;
  offsetX: number;
  offsetY: number;
}

/**
 * Builds the shadow `shape` would cast, drawn in the context's current coordinates, and answers
 * what lays it onto the context (as often as asked, until the painter is next called); null when
 * it leaves this shadow to the canvas. `bounds` is what the shape covers. `key`, when given, names
 * every input of `shape` but the context's transform and text settings, which the painter reads
 * itself: the painter may then keep the shadow for later frames.
 */
export type ShadowPainter = (
  ctx: Ctx2D,
  shadow: ShadowSpec,
  shape: (c: Ctx2D) => void,
  bounds: () => Rect,
  key?: string,
) => (() => void) | null;

// The context's settings besides the font that place and shape drawn text.
const TEXT_SETTINGS = [
  "textAlign",
  "textBaseline",
  "direction",
  "letterSpacing",
  "wordSpacing",
  "fontKerning",
  "fontStretch",
  "fontVariantCaps",
  "textRendering",
] as const;

/** Gives `to` the font and text settings of `from`, so text drawn there lands as it would on `from`. */
export function copyTextState(from: Ctx2D, to: Ctx2D): void {
  to.font = from.font;
  const [src, dst] = [from as unknown as Record<string, unknown>, to as unknown as Record<string, unknown>];
  for (const k of TEXT_SETTINGS) if (k in from && src[k] !== dst[k]) dst[k] = src[k];
}

/** A name for `text` drawn at (x, y) with the context's font and text settings. */
function textShapeKey(ctx: Ctx2D, text: string, x: number, y: number): string {
  const src = ctx as unknown as Record<string, unknown>;
  return `${ctx.font}|${TEXT_SETTINGS.map((k) => String(src[k] ?? "")).join(" ")}|${x} ${y}|${text}`;
}

// The text's ink box about (x, y) for the context's font, alignment and baseline, grown by `grow`.
function inkBounds(ctx: Ctx2D, text: string, x: number, y: number, sizePx: number, grow: number): Rect {
  const m = ctx.measureText(text);
  const left = m.actualBoundingBoxLeft ?? 0;
  const right = m.actualBoundingBoxRight ?? m.width;
  const up = m.actualBoundingBoxAscent ?? sizePx;
  const down = m.actualBoundingBoxDescent ?? sizePx * 0.3;
  return { x: x - left - grow, y: y - up - grow, w: left + right + 2 * grow, h: up + down + 2 * grow };
}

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
  painter?: ShadowPainter,
): void {
  if (glow > 0.01) {
    ctx.save();
    const halo: ShadowSpec = {
      color: withAlpha(glowColor, 0.9),
      blur: sizePx * (0.25 + 0.7 * glow),
      offsetX: ctx.shadowOffsetX,
      offsetY: 0,
    };
    const haloFill = withAlpha(glowColor, 0.35 * glow);
    ctx.fillStyle = haloFill;
    const paint = painter?.(
      ctx,
      halo,
      (c) => {
        c.fillStyle = haloFill;
        c.fillText(text, x, y);
      },
      () => inkBounds(ctx, text, x, y, sizePx, 0),
      `fill ${haloFill} ${textShapeKey(ctx, text, x, y)}`,
    );
    if (paint) ctx.shadowColor = "transparent";
    else {
      ctx.shadowColor = halo.color;
      ctx.shadowBlur = halo.blur;
      ctx.shadowOffsetY = 0;
    }
    // The second pass deepens the halo.
    for (let pass = 0; pass < 2; pass++) {
      paint?.();
      ctx.fillText(text, x, y);
    }
    ctx.restore();
  }
  const outlined = outline > 0.01;
  const lineWidth = Math.max(1, sizePx * 0.16 * outline);
  let paintDrop: (() => void) | null = null;
  if (shadow > 0.01) {
    const drop: ShadowSpec = {
      color: withAlpha(shadowColor, 0.7 * shadow),
      blur: sizePx * 0.35 * shadow,
      offsetX: ctx.shadowOffsetX,
      offsetY: sizePx * 0.06 * shadow,
    };
    // Only the first pass casts the shadow: the stroke when outlined, else the fill.
    paintDrop =
      painter?.(
        ctx,
        drop,
        outlined
          ? (c) => {
              c.lineJoin = "round";
              c.lineWidth = lineWidth;
              c.strokeStyle = outlineColor;
              c.strokeText(text, x, y);
            }
          : (c) => {
              c.fillStyle = fill;
              c.fillText(text, x, y);
            },
        () => inkBounds(ctx, text, x, y, sizePx, outlined ? lineWidth / 2 : 0),
        outlined
          ? `stroke ${lineWidth} ${outlineColor} ${textShapeKey(ctx, text, x, y)}`
          : typeof fill === "string"
            ? `fill ${fill} ${textShapeKey(ctx, text, x, y)}`
            : undefined,
      ) ?? null;
    if (paintDrop) ctx.shadowColor = "transparent";
    else {
      ctx.shadowColor = drop.color;
      ctx.shadowBlur = drop.blur;
      ctx.shadowOffsetY = drop.offsetY;
    }
  } else {
    ctx.shadowColor = "transparent";
  }
  if (outlined) {
    ctx.lineJoin = "round";
    ctx.lineWidth = lineWidth;
    ctx.strokeStyle = outlineColor;
    paintDrop?.();
    ctx.strokeText(text, x, y);
    // Only the stroke carries the drop shadow.
    ctx.shadowColor = "transparent";
  } else paintDrop?.();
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
  const chars = Math.abs(spacing) < 0.01 ? [] : graphemes(text);
  if (chars.length < 2) {
    fillGlowText(ctx, text, x, y, ...style);
    return;
  }
  let cx = x;
  for (const ch of chars) {
    fillGlowText(ctx, ch, cx, y, ...style);
    cx += ctx.measureText(ch).width + spacing;
  }
}
