// Pictures on a card: media shadow and hairline, cover drawing, tiles, placeholders, avatars.
import { graphemes } from "../../../base/graphemes";
import type { Section } from "../../../model/elements/section";
import { deviceBounds } from "../../deviceBox";
import { keptCanvas } from "../../filterLayer";
import { roundRectPath } from "../../text/path";
import type { RenderEnv } from "../../env";
import type { Ctx2D, Rect, SizedSource } from "../../types";
import { sectionState } from "./state";
import { contrastColour, rgba, sectionFont, unit, type SectionPalette } from "./util";

const usable = (p: SizedSource | undefined): p is SizedSource => !!p && p.width > 0 && p.height > 0;

/** A section's picture, logo or background file as the frame's media lookup has it. */
export function sectionPicture(env: RenderEnv, file: string): SizedSource | undefined {
  if (!file) return undefined;
  const p = env.media(file);
  return usable(p) ? p : undefined;
}

/** Sets the context's shadow for media; the caller saves and restores. */
export function applyMediaShadow(ctx: Ctx2D, section: Pick<Section, "mediaShadow">): void {
  const m = unit(section.mediaShadow);
  const R = sectionState.R;
  ctx.shadowColor = `rgba(0,0,0,${(0.55 * m).toFixed(3)})`;
  ctx.shadowBlur = 0.06 * R * m;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 0.018 * R * m;
}

/** A light inner and a dark outer one-pixel edge, when the section has media borders on. */
export function strokeHairline(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
  section: Pick<Section, "mediaBorder">,
): void {
  if (!section.mediaBorder) return;
  ctx.save();
  ctx.shadowColor = "transparent";
  ctx.lineWidth = 1;
  roundRectPath(ctx, x + 0.5, y + 0.5, w - 1, h - 1, radius - 0.5);
  ctx.strokeStyle = "rgba(255,255,255,0.3)";
  ctx.stroke();
  roundRectPath(ctx, x - 0.5, y - 0.5, w + 1, h + 1, radius + 0.5);
  ctx.strokeStyle = "rgba(0,0,0,0.35)";
  ctx.stroke();
  ctx.restore();
}

/** Where the picture lands covering the rectangle at `zoom`; the anchor places the overflow (0.5 centres). */
function coverPlace(
  picture: SizedSource,
  x: number,
  y: number,
  w: number,
  h: number,
  zoom: number,
  anchorX: number,
  anchorY: number,
) {
  const s = Math.max(w / picture.width, h / picture.height) * zoom;
  const [dw, dh] = [picture.width * s, picture.height * s];
  return { x: x + (w - dw) * anchorX, y: y + (h - dh) * anchorY, w: dw, h: dh };
}

/** Where the picture lands inside the rectangle, centred. */
function containPlace(picture: SizedSource, x: number, y: number, w: number, h: number) {
  const s = Math.min(w / picture.width, h / picture.height);
  const [dw, dh] = [picture.width * s, picture.height * s];
  return { x: x + (w - dw) / 2, y: y + (h - dh) / 2, w: dw, h: dh };
}

/**
 * Draws the picture covering the rectangle; the anchor places the overflow (0.5 centres). The
 * caller clips. `quality` is the smoothing's (high unless a caller redraws the picture at a new
 * scale every frame, where the finest resampling is not seen and costs most).
 */
export function drawCover(
  ctx: Ctx2D,
  picture: SizedSource,
  x: number,
  y: number,
  w: number,
  h: number,
  zoom = 1,
  anchorX = 0.5,
  anchorY = 0.5,
  quality: ImageSmoothingQuality = "high",
): void {
  if (!usable(picture)) return;
  const d = coverPlace(picture, x, y, w, h, zoom, anchorX, anchorY);
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = quality;
  ctx.drawImage(picture.source, d.x, d.y, d.w, d.h);
  ctx.restore();
}

const COPIES = "section-picture-copies";
const MAX_COPIES = 24;
const PLACED = "section-placed-layers";
const MAX_COPY_PIXELS = 4e6;

/**
 * The device scale a copy is made at: the context's, rounded up to an eighth of an octave so an
 * entrance that scales a picture reuses a few copies; `exact` when the context draws at that
 * scale unturned.
 */
export function copyScale(ctx: Ctx2D): { q: number; exact: boolean } {
  const m = ctx.getTransform();
  const k = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
  // A scale a hair above a step (a product of transforms) is that step.
  const q = 2 ** (Math.ceil(Math.log2(k) * 8 - 1e-6) / 8);
  const exact = m.b === 0 && m.c === 0 && Math.abs(m.a - q) < 1e-9 && Math.abs(m.d - q) < 1e-9;
  return { q, exact };
}

interface Placed {
  ctx: Ctx2D;
  /** Where between device pixels, and at what alpha, the canvas holds its drawing. */
  phase: string;
}

/** Canvases one drawing keeps, each for a place between pixels: two like plates land at two. */
const PLACES = 4;
/** The most pixels the placed layers keep between them. */
const PLACED_PIXELS = 24e6;

/**
 * The canvas kept under `name` for `phase`, the most recently laid first; a new one (w × h, empty)
 * while fewer than PLACES are kept, else the least recently laid, to be drawn anew. Null when no
 * canvas can be had.
 */
function placedSlot(env: RenderEnv, name: string, w: number, h: number, phase: string): Placed | null {
  const all = env.cache<Placed[]>(PLACED);
  const slots = all.get(name) ?? [];
  let i = slots.findIndex((p) => p.phase === phase);
  if (i < 0 && slots.length < PLACES) {
    const c = env.canvas(w, h);
    if (!c) return null;
    i = slots.push({ ctx: c, phase: "" }) - 1;
    all.set(name, slots);
    // Over the budget, the least recently laid drawings go.
    const size = (kept: Placed[]) => kept.reduce((n, p) => n + p.ctx.canvas.width * p.ctx.canvas.height, 0);
    let pixels = [...all.values()].reduce((n, kept) => n + size(kept), 0);
    for (const [other, kept] of all) {
      if (pixels <= PLACED_PIXELS) break;
      if (other === name) continue;
      pixels -= size(kept);
      all.delete(other);
    }
  } else if (i < 0) i = slots.length - 1;
  const [slot] = slots.splice(i, 1);
  slots.unshift(slot);
  all.delete(name);
  all.set(name, slots);
  return slot;
}

/**
 * Draws `draw` (covering `bounds`) through a canvas kept under `key`, which must name every input
 * of the drawing, holding it as the context's transform and alpha draw it, between device pixels
 * where it lands, and laid on whole ones: a blit, with the pixels drawing it directly gives. A
 * drawing that moves between pixels or fades is drawn anew, as costly as drawing it directly;
 * what is laid never depends on what was drawn before. Unless `turned`, only where the context
 * draws unturned at a copy's scale (else false: the caller draws). With `turned` any transform,
 * each its own canvas, for a drawing at rest; it lands to a quarter pixel, so one that drifts
 * slowly is drawn anew only every quarter pixel.
 */
export function drawPlaced(
  ctx: Ctx2D,
  env: RenderEnv,
  key: string,
  bounds: Rect,
  draw: (c: Ctx2D) => void,
  turned = false,
): boolean {
  if (!turned && !copyScale(ctx).exact) return false;
  // The canvas draws with source-over and casts no shadow: the layer must land as the drawing would.
  const shadowed =
    (ctx.shadowBlur > 0 || ctx.shadowOffsetX !== 0 || ctx.shadowOffsetY !== 0) &&
    !/^(transparent|rgba\(.*,\s*0\))$/.test(ctx.shadowColor);
  if (ctx.globalCompositeOperation !== "source-over" || ctx.filter !== "none" || shadowed) return false;
  const m = ctx.getTransform();
  const d = deviceBounds(ctx, bounds);
  const [x0, y0] = [Math.floor(d.x), Math.floor(d.y)];
  const at = (v: number) => (turned ? Math.round(v * 4) / 4 : v);
  const [fx, fy] = [at(d.x - x0), at(d.y - y0)];
  const [w, h] = [Math.ceil(d.w) + 2, Math.ceil(d.h) + 2];
  if (!(w > 2 && h > 2) || w * h > MAX_COPY_PIXELS) return false;
  const phase = `${fx} ${fy} ${ctx.globalAlpha}`;
  const slot = placedSlot(env, `${key} ${m.a} ${m.b} ${m.c} ${m.d} ${w}x${h}`, w, h, phase);
  if (!slot) return false;
  if (slot.phase !== phase) {
    const c = slot.ctx;
    c.save();
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.clearRect(0, 0, w, h);
    c.setTransform(m.a, m.b, m.c, m.d, m.e - d.x + fx, m.f - d.y + fy);
    c.globalAlpha = ctx.globalAlpha;
    draw(c);
    c.restore();
    slot.phase = phase;
  }
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.drawImage(slot.ctx.canvas, x0, y0);
  ctx.restore();
  return true;
}

/**
 * drawCover from a copy of the picture resampled once at the size it lands at, for an image
 * file (its pixels never change; a video's do). A large picture resampled at high quality costs
 * milliseconds on every draw, more when turned; its copy laid on whole pixels costs a blit. While
 * an entrance scales the picture, a copy made at the scale rounded up to an eighth of an octave
 * is drawn scaled, when the picture lands well below its own size.
 */
export function drawCoverCopy(
  ctx: Ctx2D,
  env: RenderEnv | undefined,
  file: string,
  picture: SizedSource,
  x: number,
  y: number,
  w: number,
  h: number,
  anchorX = 0.5,
  anchorY = 0.5,
): void {
  if (!usable(picture)) return;
  const cover = (c: Ctx2D) => drawCover(c, picture, x, y, w, h, 1, anchorX, anchorY);
  const what = `${file} ${picture.width}x${picture.height} ${w} ${h} ${anchorX} ${anchorY}`;
  if (!env) {
    cover(ctx);
    return;
  }
  if (drawPlaced(ctx, env, what, { x, y, w, h }, cover)) return;
  const { q } = copyScale(ctx);
  const [cw, ch] = [Math.ceil(w * q), Math.ceil(h * q)];
  // Only a picture drawn well below its own size gains: near 1:1 the copy would only blur it.
  const small = Math.max(w / picture.width, h / picture.height) * q < 0.75;
  const copy =
    small && cw > 0 && ch > 0 && cw * ch <= MAX_COPY_PIXELS
      ? keptCanvas(env, COPIES, `${what} ${q}`, cw, ch, MAX_COPIES, (c) => {
          c.scale(cw / w, ch / h);
          drawCover(c, picture, 0, 0, w, h, 1, anchorX, anchorY);
        })
      : null;
  if (!copy) {
    cover(ctx);
    return;
  }
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "low";
  ctx.drawImage(copy.canvas, x, y, w, h);
  ctx.restore();
}

/**
 * drawCover at a zoom from 1 to `zoomMax`, a picture pushing in, from one copy of the picture as
 * it covers the rectangle at zoom 1 resampled at zoomMax: each frame then resamples that copy
 * slightly down, at low quality, in place of the picture itself at a new scale. The caller clips.
 */
export function drawPushedCopy(
  ctx: Ctx2D,
  env: RenderEnv | undefined,
  file: string,
  picture: SizedSource,
  x: number,
  y: number,
  w: number,
  h: number,
  zoom: number,
  zoomMax: number,
  anchorX = 0.5,
  anchorY = 0.5,
): void {
  if (!usable(picture)) return;
  if (zoom === 1) {
    drawCoverCopy(ctx, env, file, picture, x, y, w, h, anchorX, anchorY);
    return;
  }
  const { q } = copyScale(ctx);
  // Drawn below its own size, the picture's resampling blends in its halved copy by how far below;
  // a copy resampled again would not look the same.
  const up = Math.max(w / picture.width, h / picture.height) * q >= 1;
  const [cw, ch] = [Math.ceil(w * zoomMax * q), Math.ceil(h * zoomMax * q)];
  const fits = up && zoom > 1 && zoom <= zoomMax && cw > 0 && ch > 0 && cw * ch <= MAX_COPY_PIXELS;
  const copy =
    env && fits
      ? keptCanvas(env, COPIES, `push ${file} ${q} ${w} ${h} ${anchorX} ${anchorY} ${zoomMax}`, cw, ch, MAX_COPIES, (c) => {
          c.scale(cw / w, ch / h);
          drawCover(c, picture, 0, 0, w, h, 1, anchorX, anchorY);
        })
      : null;
  if (!copy) {
    drawCover(ctx, picture, x, y, w, h, zoom, anchorX, anchorY, "medium");
    return;
  }
  // drawCover's zoom scales the picture about the rectangle's anchor point.
  const [fx, fy] = [x + w * anchorX, y + h * anchorY];
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "low";
  ctx.drawImage(copy.canvas, fx + (x - fx) * zoom, fy + (y - fy) * zoom, w * zoom, h * zoom);
  ctx.restore();
}

export function drawMediaPlaceholder(
  ctx: Ctx2D,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
  palette: SectionPalette,
  label = "Add media",
): void {
  if (!(w > 0 && h > 0)) return;
  ctx.save();
  roundRectPath(ctx, x, y, w, h, radius);
  ctx.fillStyle = palette.card;
  ctx.fill();
  const wash = ctx.createLinearGradient(x, y, x + w, y + h);
  wash.addColorStop(0, rgba(palette.accent, 0.35));
  wash.addColorStop(1, rgba(palette.accent, 0.08));
  ctx.fillStyle = wash;
  ctx.fill();
  ctx.font = sectionFont(700, Math.min(w, h) * 0.11, "manrope");
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillStyle = rgba(palette.text, 0.5);
  ctx.fillText(label, x + w / 2, y + h / 2);
  ctx.restore();
}

/**
 * A rounded tile showing the picture (cover or contain), or "Add media" without one. With `copy`
 * (an image file's), the picture is drawn from its copy at the drawn size.
 */
export function drawMediaTile(
  ctx: Ctx2D,
  picture: SizedSource | undefined,
  x: number,
  y: number,
  w: number,
  h: number,
  radius: number,
  fit: "cover" | "contain" | string,
  palette: SectionPalette,
  copy?: { env: RenderEnv; file: string },
): void {
  if (!(w > 0 && h > 0)) return;
  ctx.save();
  roundRectPath(ctx, x, y, w, h, radius);
  ctx.fillStyle = palette.card;
  // The plate casts the caller's media shadow; what is drawn on it casts none.
  ctx.fill();
  ctx.shadowColor = "transparent";
  ctx.clip();
  if (usable(picture)) {
    const r = fit === "contain" ? containPlace(picture, x, y, w, h) : { x, y, w, h };
    if (copy) drawCoverCopy(ctx, copy.env, copy.file, picture, r.x, r.y, r.w, r.h);
    else drawCover(ctx, picture, r.x, r.y, r.w, r.h);
  } else {
    ctx.font = sectionFont(700, Math.min(w, h) * 0.12, "manrope");
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillStyle = rgba(palette.text, 0.25);
    ctx.fillText("Add media", x + w / 2, y + h / 2);
  }
  ctx.restore();
}

/** The first character of each of the first two words, upper-cased; a character is a grapheme. */
export function initialsOf(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .filter((w) => w !== "")
    .slice(0, 2)
    .map((w) => graphemes(w)[0])
    .join("")
    .toUpperCase();
}

/** A round picture (or initials on the accent) with an accent ring. */
export function drawAvatar(
  ctx: Ctx2D,
  picture: SizedSource | undefined,
  cx: number,
  cy: number,
  r: number,
  palette: SectionPalette,
  name: string,
): void {
  if (!(r > 0)) return;
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, r, 0, 2 * Math.PI);
  ctx.fillStyle = palette.card;
  ctx.fill();
  ctx.shadowColor = "transparent";
  ctx.clip();
  if (usable(picture)) drawCover(ctx, picture, cx - r, cy - r, 2 * r, 2 * r);
  else {
    ctx.fillStyle = palette.accent;
    ctx.fillRect(cx - r, cy - r, 2 * r, 2 * r);
    ctx.font = sectionFont(700, 0.8 * r, "manrope");
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillStyle = contrastColour(palette.accent);
    ctx.fillText(initialsOf(name), cx, cy);
  }
  ctx.restore();
  const ring = Math.max(2, 0.06 * r);
  ctx.save();
  ctx.beginPath();
  ctx.arc(cx, cy, r + 0.8 * ring, 0, 2 * Math.PI);
  ctx.strokeStyle = palette.accent;
  ctx.lineWidth = ring;
  ctx.stroke();
  ctx.restore();
}
