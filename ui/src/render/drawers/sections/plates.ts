// Plates behind words: the badge pill, card plates in four styles with their frosting, and a
// row of pills.
import { easeOutBack, easeOutCubic } from "../../../base/easing";
import { clamp01 } from "../../../base/math";
import { shadowPainter } from "../../filterLayer";
import type { ShadowSpec } from "../../text/glow";
import { roundRectPath } from "../../text/path";
import type { Ctx2D } from "../../types";
import { clipToCanvas, deviceBounds } from "../../deviceBox";
import { sectionState } from "./state";
import { alignedLeft, isLightPalette, mulAlpha, rgba, sectionFont, setTracking, type Align, type SectionPalette } from "./util";

/** Scales about (cx, cy). */
function scaleAbout(ctx: Ctx2D, cx: number, cy: number, s: number): void {
  ctx.translate(cx, cy);
  ctx.scale(s, s);
  ctx.translate(-cx, -cy);
}

/** A small upper-case pill above a title; answers its height (0 when nothing is drawn). */
export function drawBadge(
  ctx: Ctx2D,
  text: string,
  x: number,
  y: number,
  size: number,
  palette: SectionPalette,
  align: Align | string,
  progress: number,
): number {
  if (!text || !(progress > 0)) return 0;
  ctx.save();
  setTracking(ctx, 0.06);
  ctx.font = sectionFont(700, size, "manrope");
  const label = text.toUpperCase();
  const w = ctx.measureText(label).width + 1.6 * size;
  const h = 1.9 * size;
  const left = alignedLeft(x, w, align);
  mulAlpha(ctx, clamp01(2 * progress));
  scaleAbout(ctx, left + w / 2, y, easeOutBack(progress));
  const white = palette.accent.toLowerCase() === "#ffffff";
  roundRectPath(ctx, left, y - h / 2, w, h, h / 2);
  ctx.fillStyle = white ? "rgba(255,255,255,0.92)" : rgba(palette.accent, isLightPalette(palette) ? 0.14 : 0.22);
  ctx.fill();
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  ctx.fillStyle = white ? "#1d1d1f" : palette.accent;
  ctx.fillText(label, left + 0.8 * size, y + 0.05 * size);
  ctx.restore();
  return h;
}

export type CardStyleKey = "glass" | "frosted" | "solid" | "outline";

/** The shadow drawCardPlate casts under a w × h card. */
export function cardShadow(w: number, h: number, shadow: number): ShadowSpec {
  return {
    color: `rgba(0,0,0,${(0.4 * Math.min(1, shadow)).toFixed(3)})`,
    blur: Math.min(w, h) * 0.14 * shadow + 6,
    offsetX: 0,
    offsetY: Math.min(w, h) * 0.035 * shadow,
  };
}

export function drawCardPlate(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
  style: CardStyleKey | string,
  fill: string,
  palette: SectionPalette,
  shadow = 0.5,
): void {
  if (!(w > 0 && h > 0)) return;
  const light = isLightPalette(palette);
  const r = Math.max(0, radius);
  ctx.save();
  if (style === "frosted") frostBehind(ctx, x, y, w, h, r);
  if (shadow > 0.01 && style !== "outline") {
    ctx.save();
    // Only the shadow outside the card shows, so a translucent card is not darkened from behind.
    const big = 10 * (w + h) + 10000;
    roundRectPath(ctx, x, y, w, h, r);
    ctx.rect(x - big, y - big, w + 2 * big, h + 2 * big);
    ctx.clip("evenodd");
    const spec = cardShadow(w, h, shadow);
    // A card's shadow is as wide as the frame: painted once and kept, it costs a copy a frame.
    ctx.translate(x, y);
    const plate = (g: Ctx2D) => {
      roundRectPath(g, 0, 0, w, h, r);
      g.fillStyle = "#000";
      g.fill();
    };
    const env = sectionState.env;
    const paint = env && shadowPainter(env)(ctx, spec, plate, () => ({ x: 0, y: 0, w, h }), `card ${w} ${h} ${r}`);
    if (paint) paint();
    else {
      ctx.shadowColor = spec.color;
      ctx.shadowBlur = spec.blur;
      ctx.shadowOffsetY = spec.offsetY;
    }
    // The plate itself: the clip leaves only its smoothed edge, as under the canvas's own shadow.
    plate(ctx);
    ctx.restore();
  }
  roundRectPath(ctx, x, y, w, h, r);
  if (style === "outline") {
    ctx.fillStyle = rgba(palette.text, 0.04);
    ctx.fill();
    ctx.strokeStyle = rgba(palette.text, 0.35);
    ctx.lineWidth = 1.5;
    ctx.stroke();
    ctx.restore();
    return;
  }
  ctx.fillStyle = "rgba(0,0,0,0)";
  ctx.fillStyle = fill;
  ctx.fill();
  if (style === "glass" || style === "frosted") {
    ctx.save();
    ctx.clip();
    const gloss = ctx.createLinearGradient(0, y, 0, y + 0.55 * h);
    gloss.addColorStop(0, `rgba(255,255,255,${light ? 0.35 : 0.08})`);
    gloss.addColorStop(1, "rgba(255,255,255,0)");
    ctx.fillStyle = gloss;
    ctx.fillRect(x, y, w, 0.55 * h);
    ctx.restore();
  }
  ctx.lineWidth = 1;
  roundRectPath(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r - 0.5);
  ctx.strokeStyle = `rgba(255,255,255,${light ? 0.65 : 0.14})`;
  ctx.stroke();
  roundRectPath(ctx, x - 0.5, y - 0.5, w + 1, h + 1, r + 0.5);
  ctx.strokeStyle = `rgba(0,0,0,${light ? 0.12 : 0.35})`;
  ctx.stroke();
  ctx.restore();
}

/** Blurs what is already on the canvas under a rounded rectangle. */
export function frostBehind(ctx: Ctx2D, x: number, y: number, w: number, h: number, radius: number): void {
  const behind = sectionState.behind ?? { ctx, dx: 0, dy: 0, scale: 1 };
  const source = behind.ctx.canvas;
  const k = behind.scale;
  const plate = deviceBounds(ctx, { x, y, w, h });
  if (!(plate.w * k >= 2 && plate.h * k >= 2)) return;
  const region = clipToCanvas(
    { x: plate.x * k + behind.dx - 24, y: plate.y * k + behind.dy - 24, w: plate.w * k + 48, h: plate.h * k + 48 },
    source.width,
    source.height,
  );
  if (!region || region.w < 2 || region.h < 2) return;
  const n = Math.max(6, 0.035 * Math.min(region.w, region.h));
  // A wide blur runs on a smaller copy, averaged from mipmaps rather than sampled: the same look
  // for a fraction of the work, down to a radius of 1.8 px there.
  const down = Math.max(1, Math.min(8, Math.floor(n / 1.8)));
  const [sw, sh] = [Math.ceil(region.w / down), Math.ceil(region.h / down)];
  const env = sectionState.env;
  const copy = env?.scratch("section-frost", sw, sh);
  const blurred = down > 1 ? env?.scratch("section-frost-blur", sw, sh) : copy;
  if (!copy || !blurred) return;
  const g = copy.ctx;
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalCompositeOperation = "copy";
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = "medium";
  g.drawImage(source, region.x, region.y, region.w, region.h, 0, 0, sw, sh);
  g.restore();
  const filter = `blur(${(n / down).toFixed(1)}px) saturate(1.25)`;
  if (down > 1) {
    const b = blurred.ctx;
    b.save();
    b.setTransform(1, 0, 0, 1, 0, 0);
    b.globalCompositeOperation = "copy";
    b.filter = filter;
    b.drawImage(copy.canvas, 0, 0, sw, sh, 0, 0, sw, sh);
    b.restore();
  }
  ctx.save();
  roundRectPath(ctx, x, y, w, h, radius);
  ctx.clip();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.imageSmoothingEnabled = true;
  if (down === 1) ctx.filter = filter;
  ctx.drawImage(blurred.canvas, 0, 0, sw, sh, (region.x - behind.dx) / k, (region.y - behind.dy) / k, region.w / k, region.h / k);
  ctx.restore();
}

/** Pills in a row placed by `align` from x, each popping in after the one before. */
export function drawPillRow(
  ctx: Ctx2D,
  items: readonly string[],
  x: number,
  y: number,
  size: number,
  palette: SectionPalette,
  progress: number,
  align: Align | string = "center",
): void {
  if (items.length === 0) return;
  ctx.save();
  ctx.font = sectionFont(700, size, "manrope");
  ctx.textAlign = "left";
  ctx.textBaseline = "middle";
  const widths = items.map((t) => ctx.measureText(t).width + 1.4 * size);
  const total = widths.reduce((a, b) => a + b, 0) + 0.5 * size * (items.length - 1);
  let left = alignedLeft(x, total, align);
  const h = 1.7 * size;
  items.forEach((text, m) => {
    const w = widths[m];
    const q = clamp01((progress - 0.15 * m) / 0.5);
    if (q > 0) {
      ctx.save();
      mulAlpha(ctx, easeOutCubic(q));
      scaleAbout(ctx, left + w / 2, y, easeOutBack(q));
      roundRectPath(ctx, left, y - h / 2, w, h, h / 2);
      ctx.fillStyle = palette.card;
      ctx.fill();
      ctx.lineWidth = 1;
      ctx.strokeStyle = rgba(palette.text, 0.25);
      ctx.stroke();
      ctx.fillStyle = palette.text;
      ctx.fillText(text, left + 0.7 * size, y);
      ctx.restore();
    }
    left += w + 0.5 * size;
  });
  ctx.restore();
}
