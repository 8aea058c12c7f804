// Pictures on a card: media shadow and hairline, cover drawing, tiles, placeholders, avatars.
import { graphemes } from "../../../base/graphemes";
import type { Section } from "../../../model/elements/section";
import { keptCanvas } from "../../filterLayer";
import { roundRectPath } from "../../text/path";
import type { RenderEnv } from "../../env";
import type { Ctx2D, SizedSource } from "../../types";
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
  const s = Math.max(w / picture.width, h / picture.height) * zoom;
  const [dw, dh] = [picture.width * s, picture.height * s];
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = quality;
  ctx.drawImage(picture.source, x + (w - dw) * anchorX, y + (h - dh) * anchorY, dw, dh);
  ctx.restore();
}

const COPIES = "section-picture-copies";
const MAX_COPIES = 24;

/**
 * drawCover from a copy of the picture resampled once at the size it lands at, for an image
 * file (its pixels never change; a video's do). A large picture resampled at high quality costs
 * milliseconds on every draw, more when turned; its copy at the drawn size costs a plain blit.
 * The copy is made at the device scale rounded up to an eighth of an octave, so an entrance
 * that scales the picture reuses a few copies.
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
): void {
  if (!usable(picture)) return;
  const m = ctx.getTransform();
  const k = Math.sqrt(Math.abs(m.a * m.d - m.b * m.c));
  const q = 2 ** (Math.ceil(Math.log2(k) * 8) / 8);
  const [cw, ch] = [Math.ceil(w * q), Math.ceil(h * q)];
  const cover = Math.max(w / picture.width, h / picture.height) * q;
  // Only a picture drawn well below its own size gains: near 1:1 the copy would only blur it.
  if (!env || !(cw > 0 && ch > 0) || cw * ch > 4e6 || !(cover < 0.75)) {
    drawCover(ctx, picture, x, y, w, h);
    return;
  }
  const copy = keptCanvas(env, COPIES, `${file} ${cw}x${ch} ${w} ${h}`, cw, ch, MAX_COPIES, (c) => {
    c.scale(cw / w, ch / h);
    drawCover(c, picture, 0, 0, w, h);
  });
  if (!copy) {
    drawCover(ctx, picture, x, y, w, h);
    return;
  }
  ctx.save();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "low";
  ctx.drawImage(copy.canvas, x, y, w, h);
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

/** A rounded tile showing the picture (cover or contain), or "Add media" without one. */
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
    if (fit === "contain") {
      const s = Math.min(w / picture.width, h / picture.height);
      const [dw, dh] = [picture.width * s, picture.height * s];
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(picture.source, x + (w - dw) / 2, y + (h - dh) / 2, dw, dh);
    } else drawCover(ctx, picture, x, y, w, h);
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
