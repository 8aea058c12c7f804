// How a section's words arrive: the entrance states, one animated line, a paragraph of them,
// and the title styles every heading is filled with.
import { easeOutBack, easeOutCubic } from "../../../base/easing";
import { graphemes } from "../../../base/graphemes";
import { clamp01 } from "../../../base/math";
import { drawBlurred, shadowPainter } from "../../filterLayer";
import { fillGlowText } from "../../text/glow";
import { wrapText } from "../../text/wrap";
import type { Ctx2D } from "../../types";
import { sectionState } from "./state";
import { alignedLeft, mixColour, mulAlpha, type Align } from "./util";

export interface EntranceState {
  alpha: number;
  dx: number;
  dy: number;
  scale: number;
  /** Blur radius in pixels. */
  blur: number;
}

export function sectionEntrance(key: string, p: number, size: number): EntranceState {
  const e = easeOutCubic(p);
  const b = easeOutBack(p);
  const still = { alpha: e, dx: 0, dy: 0, scale: 1, blur: 0 };
  switch (key) {
    case "fade":
      return still;
    case "rise":
      return { ...still, dy: (1 - e) * size * 0.9 };
    case "pop":
      return { ...still, alpha: clamp01(3 * p), scale: 0.6 + 0.4 * b };
    case "slide":
      return { ...still, dx: (1 - e) * size * 3 };
    case "blur":
      return { ...still, scale: 1.06 - 0.06 * e, blur: (1 - e) * size * 0.35 };
    case "wipe":
      return { ...still, alpha: p > 0 ? 1 : 0 };
    default:
      return { ...still, dy: (1 - e) * size * 0.5 };
  }
}

/**
 * Fills text in the section's title style (when `titled`) with at least the section's text
 * shadow. The gradient style spans [gradLeft, gradLeft + gradWidth] when a width is given.
 */
export function fillTitleText(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  colour: string,
  shadow: number,
  size: number,
  titled = false,
  gradLeft = 0,
  gradWidth = 0,
): void {
  const used = Math.max(shadow, sectionState.textShadow);
  const env = sectionState.env;
  const painter = env ? shadowPainter(env) : undefined;
  const { style, from, to } = sectionState.titleStyle;
  if (titled && style === "outline") {
    fillGlowText(ctx, text, x, y, "rgba(0,0,0,0)", 0.32, colour, 0, size);
    return;
  }
  if (titled && style === "gradient" && gradWidth > 0) {
    const g = ctx.createLinearGradient(gradLeft, y, gradLeft + gradWidth, y);
    g.addColorStop(0, from);
    g.addColorStop(1, to);
    fillGlowText(ctx, text, x, y, g, 0, colour, used, size, "#000000", 0, "#ffd640", painter);
    return;
  }
  fillGlowText(ctx, text, x, y, colour, 0, colour, used, size, "#000000", 0, "#ffd640", painter);
}

/** One line anchored at x by `align`, vertically centred on y, in the context's font. */
export function drawAnimatedLine(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  size: number,
  colour: string,
  align: Align | string,
  anim: string,
  p: number,
  shadow = 0,
  titled = false,
): void {
  if (!text || !(p > 0)) return;
  const width = ctx.measureText(text).width;
  const L = alignedLeft(x, width, align);
  ctx.save();
  ctx.textBaseline = "middle";
  if (anim === "letters" || anim === "typewriter") drawByCharacter(ctx, text, L, y, size, colour, anim, p, shadow, titled);
  else if (anim === "wipe") {
    ctx.beginPath();
    ctx.rect(L - 0.2 * size, y - size, (width + 0.4 * size) * easeOutCubic(p), 2 * size);
    ctx.clip();
    ctx.textAlign = "left";
    fillTitleText(ctx, text, L, y, colour, shadow, size, titled, L, width);
  } else {
    const st = sectionEntrance(anim, p, size);
    if (st.alpha > 0.003) {
      mulAlpha(ctx, st.alpha);
      ctx.translate(L + width / 2 + st.dx, y + st.dy);
      ctx.scale(st.scale, st.scale);
      ctx.textAlign = "center";
      const fill = (g: Ctx2D) => fillTitleText(g, text, 0, 0, colour, shadow, size, titled, -width / 2, width);
      const blur = Math.round(st.blur * 10) / 10;
      if (blur > 0.3)
        drawBlurred(ctx, sectionState.env ?? undefined, {
          radiusPx: blur,
          bounds: { x: -width / 2, y: -size, w: width, h: 2 * size },
          shadowPx: size,
          draw: fill,
        });
      else fill(ctx);
    }
  }
  ctx.restore();
}

function drawByCharacter(
  ctx: Ctx2D,
  text: string,
  L: number,
  y: number,
  size: number,
  colour: string,
  anim: string,
  p: number,
  shadow: number,
  titled: boolean,
): void {
  const chars = graphemes(text);
  const n = chars.length;
  const { style, from, to } = sectionState.titleStyle;
  const gradient = titled && style === "gradient";
  ctx.textAlign = "left";
  let cx = L;
  chars.forEach((ch, i) => {
    const w = ctx.measureText(ch).width;
    const q = clamp01((p - (0.7 * i) / n) / 0.3);
    if (q > 0) {
      const tint = gradient ? mixColour(from, to, i / n) : colour;
      ctx.save();
      if (anim === "letters") {
        const b = easeOutBack(q);
        mulAlpha(ctx, clamp01(2 * q));
        ctx.translate(cx + w / 2, y + (1 - b) * size * 0.5);
        ctx.scale(0.6 + 0.4 * b, 0.6 + 0.4 * b);
        fillTitleText(ctx, ch, -w / 2, 0, tint, shadow, size, titled && !gradient);
      } else fillTitleText(ctx, ch, cx, y, tint, shadow, size, titled && !gradient);
      ctx.restore();
    }
    cx += w;
  });
  if (anim === "typewriter" && p < 1) {
    const shown = Math.ceil(clamp01(p / 0.7) * n);
    const typed = ctx.measureText(chars.slice(0, shown).join("")).width;
    ctx.fillStyle = colour;
    ctx.fillRect(L + typed + 0.05 * size, y - 0.42 * size, Math.max(1.5, 0.07 * size), 0.84 * size);
  }
}

/** A wrapped paragraph whose lines follow one another; answers the height it used. */
export function drawAnimatedParagraph(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  size: number,
  maxWidth: number,
  colour: string,
  align: Align | string,
  anim: string,
  p: number,
  lineGap = 1.25,
  titled = false,
): number {
  const lines = wrapText(ctx, text, maxWidth);
  lines.forEach((line, m) =>
    drawAnimatedLine(ctx, line, x, y + m * size * lineGap, size, colour, align, anim, lineProgress(p, m), 0, titled),
  );
  return lines.length * size * lineGap;
}

/** Line m of a paragraph at paragraph progress p. */
export function lineProgress(p: number, m: number): number {
  return clamp01((p - 0.12 * m) / 0.8);
}
