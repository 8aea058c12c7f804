// What the section kinds share: timing, their items, pictures by media index, headings, caption
// pills, popping in and an entrance applied to a whole block.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import type { Section } from "../../../../model/elements/section";
import { drawBlurred, keptCanvas, shadowPainter } from "../../../filterLayer";
import type { ShadowSpec } from "../../../text/glow";
import type { RenderEnv } from "../../../env";
import { roundRectPath } from "../../../text/path";
import type { Ctx2D, Rect, SizedSource } from "../../../types";
import { drawCover, drawCoverCopy, drawPlaced, sectionPicture } from "../media";
import { drawAnimatedLine, drawAnimatedParagraph, sectionEntrance, type EntranceState } from "../motion";
import { cardShadow, drawCardPlate } from "../plates";
import { sectionState } from "../state";
import { mulAlpha, sectionFont, unit, type Align, type SectionPalette } from "../util";

/** Progress of something starting at `start` and taking `length` seconds of content time. */
export const progress = (c: number, start: number, length: number): number => unit((c - start) / length);

/** The section's media item i as the frame's lookup has it. */
export function mediaPicture(env: RenderEnv, section: Section, i: number): SizedSource | undefined {
  const item = section.media[i];
  return item ? sectionPicture(env, item.file) : undefined;
}

/** Where media item i's picture can be drawn from a copy: an image's (its pixels never change; a video's do). */
export function mediaCopy(env: RenderEnv, section: Section, i: number): { env: RenderEnv; file: string } | undefined {
  const item = section.media[i];
  return item?.kind === "image" ? { env, file: item.file } : undefined;
}

/** Draws media item i's picture covering r: an image from its copy at the drawn size, a video frame as it is. */
export function coverMedia(ctx: Ctx2D, env: RenderEnv, section: Section, i: number, picture: SizedSource, r: Rect): void {
  const copy = mediaCopy(env, section, i);
  if (copy) drawCoverCopy(ctx, env, copy.file, picture, r.x, r.y, r.w, r.h);
  else drawCover(ctx, picture, r.x, r.y, r.w, r.h);
}

/** A stored share or size as a number the layout can use: not finite → the fallback, below 0 → 0. */
export function share(v: number, fallback: number): number {
  return Number.isFinite(v) ? Math.max(0, v) : fallback;
}

/** Media corner radius in pixels. */
export const mediaRadiusPx = (W: number, H: number, section: Section): number =>
  Math.min(W, H) * share(section.mediaRadius, 0.06);

/** "letters" and "typewriter" cannot move a whole block; such blocks pop instead. */
export const blockAnim = (anim: string): string => (anim === "letters" || anim === "typewriter" ? "pop" : anim);

/** The section's title as a heading line (weight 700, titled); answers the size when one is drawn, else 0. */
export function headingLine(
  ctx: Ctx2D,
  section: Section,
  palette: SectionPalette,
  x: number,
  y: number,
  size: number,
  align: Align | string,
  p: number,
): number {
  if (!section.title) return 0;
  ctx.save();
  ctx.font = sectionFont(700, size, section.font);
  drawAnimatedLine(ctx, section.title, x, y, size, palette.text, align, section.anim, p, 0, true);
  ctx.restore();
  return size;
}

/**
 * Draws `draw` as it enters: alpha, offsets and scale about (cx, cy), and a blur through a bounded
 * layer (`bounds` in the untransformed coordinates, `reach` what its shadows add).
 */
export function withEntrance(
  ctx: Ctx2D,
  st: EntranceState,
  cx: number,
  cy: number,
  bounds: Rect,
  reach: number,
  draw: (g: Ctx2D) => void,
): void {
  if (!(st.alpha > 0.003)) return;
  ctx.save();
  mulAlpha(ctx, st.alpha);
  ctx.translate(cx + st.dx, cy + st.dy);
  ctx.scale(st.scale, st.scale);
  ctx.translate(-cx, -cy);
  const blur = Math.round(st.blur * 10) / 10;
  if (blur > 0.3) drawBlurred(ctx, sectionState.env ?? undefined, { radiusPx: blur, bounds, shadowPx: reach, draw });
  else draw(ctx);
  ctx.restore();
}

/** The entrance state of a block of the section's entrance at progress p (size 0.08·R unless given). */
export const blockEntrance = (section: Section, p: number, size = 0.08 * sectionState.R): EntranceState =>
  sectionEntrance(blockAnim(section.anim), p, size);

/** The media shadow of `applyMediaShadow` as a shadow to paint. */
export function mediaShadowSpec(section: Section): ShadowSpec {
  const m = unit(section.mediaShadow);
  const R = sectionState.R;
  return { color: `rgba(0,0,0,${(0.55 * m).toFixed(3)})`, blur: 0.06 * R * m, offsetX: 0, offsetY: 0.018 * R * m };
}

/**
 * Draws `shape` (which fills its own path) casting `shadow`. A wide shadow is painted as a
 * blurred copy at reduced resolution: the canvas's own shadow of a picture-sized plate costs
 * several milliseconds a frame. `bounds` is what the shape covers.
 */
export function castShadow(ctx: Ctx2D, shadow: ShadowSpec, shape: (g: Ctx2D) => void, bounds: Rect): void {
  const env = sectionState.env;
  const visible = shadow.blur > 0 || shadow.offsetX !== 0 || shadow.offsetY !== 0;
  const paint = visible && env ? shadowPainter(env)(ctx, shadow, shape, () => bounds) : null;
  if (paint) {
    paint();
    shape(ctx);
    return;
  }
  ctx.save();
  if (visible) {
    ctx.shadowColor = shadow.color;
    ctx.shadowBlur = shadow.blur;
    ctx.shadowOffsetX = shadow.offsetX;
    ctx.shadowOffsetY = shadow.offsetY;
  }
  shape(ctx);
  ctx.restore();
}

/**
 * Draws `draw` (covering `bounds` in the context's coordinates, with its text settings) from a
 * canvas kept under `key`, which must name every input of the drawing, laid on whole pixels
 * (drawPlaced; `turned` for a drawing at rest under any transform); directly where it cannot be.
 */
export function drawKept(ctx: Ctx2D, key: string, bounds: Rect, draw: (g: Ctx2D) => void, turned = false): void {
  const env = sectionState.env;
  const tracking = (ctx as Partial<CanvasRenderingContext2D>).letterSpacing ?? "";
  const kept = (c: Ctx2D) => {
    c.textAlign = ctx.textAlign;
    c.textBaseline = ctx.textBaseline;
    if (tracking && "letterSpacing" in c) (c as CanvasRenderingContext2D).letterSpacing = tracking;
    draw(c);
  };
  const what = `${key} ${ctx.textAlign} ${ctx.textBaseline} ${tracking}`;
  if (!env || !drawPlaced(ctx, env, what, bounds, kept, turned)) draw(ctx);
}

/**
 * drawCardPlate from a kept layer: its wide canvas shadow costs milliseconds a frame. A frosted
 * plate shows what lies behind it and is drawn directly.
 */
export function cardPlate(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
  style: string,
  fill: string,
  palette: SectionPalette,
  shadow: number,
): void {
  const plate = (g: Ctx2D) => drawCardPlate(g, x, y, w, h, radius, style, fill, palette, shadow);
  if (style === "frosted" || !(w > 0 && h > 0)) {
    plate(ctx);
    return;
  }
  // As far as drawCardPlate's shadow reaches: its blur, three sigma out, and its drop.
  const { blur, offsetY } = cardShadow(w, h, shadow);
  const reach = Math.ceil(1.5 * blur + offsetY) + 2;
  const what = `plate ${w} ${h} ${radius} ${style} ${fill} ${shadow} ${JSON.stringify(palette)}`;
  drawKept(ctx, what, { x: x - reach, y: y - reach, w: w + 2 * reach, h: h + 2 * reach }, plate);
}

const SPRITES = "section-shadow-sprites";
const MAX_SPRITES = 32;

/**
 * Fills a rounded rectangle casting `shadow`, the shadow laid from a sprite drawn once per size:
 * a wide canvas shadow of a picture-sized plate costs milliseconds every frame, a blit almost
 * nothing. The sprite is drawn in the caller's coordinates, so it follows their transform.
 */
export function shadowedRoundRect(ctx: Ctx2D, shadow: ShadowSpec, r: Rect, radius: number, fill: string): void {
  const plate = (g: Ctx2D) => {
    roundRectPath(g, r.x, r.y, r.w, r.h, radius);
    g.fillStyle = fill;
    g.fill();
  };
  const env = sectionState.env;
  const pad = Math.ceil(1.5 * shadow.blur) + 2;
  const [sw, sh] = [Math.ceil(r.w) + 2 * pad, Math.ceil(r.h) + 2 * pad];
  if (!env || !(shadow.blur > 0.5) || !(r.w > 0 && r.h > 0) || sw * sh > 16e6) {
    castShadow(ctx, shadow, plate, r);
    return;
  }
  const key = `${sw}x${sh} ${radius.toFixed(1)} ${shadow.blur.toFixed(1)} ${shadow.color}`;
  const sprite = keptCanvas(env, SPRITES, key, sw, sh, MAX_SPRITES, (c) => {
    // The plate far off the sprite, its shadow moved onto it: only the shadow lands.
    const away = sw + 10 * pad;
    c.shadowColor = shadow.color;
    c.shadowBlur = shadow.blur;
    c.shadowOffsetX = away;
    roundRectPath(c, pad - away, pad, Math.ceil(r.w), Math.ceil(r.h), radius);
    c.fillStyle = "#000000";
    c.fill();
  });
  if (!sprite) {
    castShadow(ctx, shadow, plate, r);
    return;
  }
  // A blur has no edges to lose: the sprite is laid without resampling filters, cheap even when turned.
  ctx.save();
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(sprite.canvas, r.x - pad + shadow.offsetX, r.y - pad + shadow.offsetY);
  ctx.restore();
  plate(ctx);
}

/** A black rounded plate casting the section's media shadow, under a picture. */
export function mediaShadowPlate(ctx: Ctx2D, section: Section, r: Rect, radius: number): void {
  shadowedRoundRect(ctx, mediaShadowSpec(section), r, radius, "#000000");
}

/** A caption in a dark pill from `top`, placed on cx by `align`. */
export function captionPill(
  ctx: Ctx2D,
  text: string,
  cx: number,
  top: number,
  size: number,
  font: string,
  align: Align = "center",
  padding = 1.2,
  height = 1.6,
): void {
  if (!text || !(size > 0)) return;
  ctx.save();
  ctx.font = sectionFont(700, size, font);
  const w = ctx.measureText(text).width + padding * size;
  const h = height * size;
  const left = align === "left" ? cx : align === "right" ? cx - w : cx - w / 2;
  roundRectPath(ctx, left, top, w, h, h / 2);
  ctx.fillStyle = "rgba(17,17,17,0.75)";
  ctx.fill();
  ctx.fillStyle = "#ffffff";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(text, left + w / 2, top + h / 2);
  ctx.restore();
}

/** The non-blank lines of a list field. */
export const nonBlank = (lines: readonly string[]): string[] => lines.filter((l) => l.trim() !== "");

/** The rectangle `inner` of aspect w:h fitted inside `r`, centred. */
export function fitInside(r: Rect, w: number, h: number): Rect {
  if (!(w > 0 && h > 0 && r.w > 0 && r.h > 0)) return r;
  const s = Math.min(r.w / w, r.h / h);
  const [fw, fh] = [w * s, h * s];
  return { x: r.x + (r.w - fw) / 2, y: r.y + (r.h - fh) / 2, w: fw, h: fh };
}

/** An element popping in at q: alpha × easeOutCubic(q), scaled by easeOutBack(q) about (cx, cy). The caller saves. */
export function popAbout(ctx: Ctx2D, q: number, cx: number, cy: number): void {
  mulAlpha(ctx, easeOutCubic(q));
  const s = easeOutBack(q);
  ctx.translate(cx, cy);
  ctx.scale(s, s);
  ctx.translate(-cx, -cy);
}

/** Scales about (cx, cy). */
export function scaleAbout(ctx: Ctx2D, cx: number, cy: number, s: number): void {
  ctx.translate(cx, cy);
  ctx.scale(s, s);
  ctx.translate(-cx, -cy);
}

/** The entrance the kinds that cannot animate letter by letter use in place of "letters" and "typewriter". */
export function wholeEntrance(anim: string, instead: "rise" | "pop"): string {
  return anim === "letters" || anim === "typewriter" ? instead : anim;
}

/** A heading paragraph in the section's face at weight 700; answers its height. */
export function headingParagraph(
  ctx: Ctx2D,
  s: Section,
  palette: SectionPalette,
  text: string,
  x: number,
  y: number,
  size: number,
  width: number,
  align: string,
  p: number,
  lineGap: number,
): number {
  if (!text) return 0;
  ctx.font = sectionFont(700, size, s.font);
  return drawAnimatedParagraph(ctx, text, x, y, size, width, palette.text, align, s.anim, p, lineGap, true);
}

/** A heading line of the given text in the section's face at weight 700. */
export function headingText(
  ctx: Ctx2D,
  s: Section,
  palette: SectionPalette,
  text: string,
  x: number,
  y: number,
  size: number,
  align: string,
  p: number,
): void {
  if (!text) return;
  ctx.font = sectionFont(700, size, s.font);
  drawAnimatedLine(ctx, text, x, y, size, palette.text, align, s.anim, p, 0, true);
}

/** The reference size of the section being drawn. */
export const refSize = (): number => sectionState.R;
