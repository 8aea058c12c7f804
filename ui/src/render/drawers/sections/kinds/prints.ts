// Polaroid prints fanned across the frame, and frames on a strip of film that scrolls past.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import { clamp01 } from "../../../../base/math";
import { fontSpec } from "../../../text/font";
import type { Ctx2D, Rect } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { fillTitleText } from "../motion";
import { sectionState } from "../state";
import { anchorX, isLightPalette, mulAlpha, rgba, sectionFont, unit } from "../util";
import type { ShadowSpec } from "../../../text/glow";
import {
  coverMedia,
  drawKept,
  headingLine,
  mediaCopy,
  mediaPicture,
  mediaShadowSpec,
  progress,
  shadowedRoundRect,
  share,
} from "./common";

const TILTS_DEG = [-5, 4, -3, 5, -4, 3];

/** The space under a heading placed as polaroid and filmstrip place theirs. */
function spaceUnderTitle(
  ctx: Ctx2D,
  W: number,
  s: Parameters<KindDrawer>[3],
  palette: Parameters<KindDrawer>[4],
  c: number,
  box: Rect,
): Rect {
  const ts = 0.06 * sectionState.R;
  const titled =
    headingLine(ctx, s, palette, anchorX(W, s.textAlign), box.y + 0.6 * ts, ts, s.textAlign, progress(c, 0, 0.5)) > 0;
  const top = titled ? box.y + 1.4 * ts : box.y;
  return { x: box.x, y: top, w: box.w, h: box.y + box.h - top };
}

/** Print width for n prints in a space. */
export function printWidth(space: Rect, n: number, mediaSize: number): number {
  return Math.min(space.h / 1.22 / 1.05, (space.w / n) * 1.25, 0.42 * space.w) * share(mediaSize, 0.8) * 1.1;
}

/** The prints' centres across: spread over min(width − g, (n − 1) × 0.86·g) about the middle. */
export function printCentres(space: Rect, n: number, g: number): number[] {
  const cx = space.x + space.w / 2;
  if (n <= 1) return [cx];
  const spread = Math.max(0, Math.min(space.w - g, (n - 1) * 0.86 * g));
  return Array.from({ length: n }, (_, j) => cx - spread / 2 + (j * spread) / (n - 1));
}

export const drawPolaroid: KindDrawer = (ctx, W, _H, s, palette, c, box, env) => {
  const R = sectionState.R;
  const space = spaceUnderTitle(ctx, W, s, palette, c, box);
  const n = Math.min(6, s.media.length || 3);
  const g = printWidth(space, n, s.mediaSize);
  if (!(g > 0)) return;
  const h = 1.22 * g;
  const border = 0.06 * g;
  const cy = space.y + space.h / 2;
  printCentres(space, n, g).forEach((cx, j) => {
    const q = progress(c, 0.1 + 0.18 * j, 0.55);
    if (!(q > 0)) return;
    const b = easeOutBack(q);
    const bob = s.motion ? Math.sin(0.9 * c + j) * 0.006 * h : 0;
    ctx.save();
    mulAlpha(ctx, clamp01(2 * q));
    ctx.translate(cx, cy - 0.12 * R * (1 - b) + bob);
    ctx.rotate(((TILTS_DEG[j % 6] * Math.PI) / 180) * (0.4 + 0.6 * b));
    ctx.scale(0.85 + 0.15 * b, 0.85 + 0.15 * b);
    const [x, y] = [-g / 2, -h / 2];
    const paperShadow = { ...mediaShadowSpec(s), color: `rgba(0,0,0,${(0.45 * Math.max(0.3, unit(s.mediaShadow))).toFixed(3)})` };
    const picture = mediaPicture(env, s, j);
    const paint = (p: Ctx2D) =>
      drawPrint(p, x, y, g, h, border, paperShadow, (r) => {
        if (picture) coverMedia(p, env, s, j, picture, r);
        else photoPlaceholder(p, r);
      });
    const copy = mediaCopy(env, s, j);
    // Entering, the print turns and grows every frame; a video's frame changes every frame.
    if (q < 1 || (picture && !copy)) paint(ctx);
    else {
      // The turned print, its shadow and clipped photo cost milliseconds every frame; at rest
      // (bobbing at most) the print is kept as it lands on the frame.
      const reach = Math.ceil(1.5 * paperShadow.blur + Math.abs(paperShadow.offsetY)) + 2;
      const key = `print ${copy?.file} ${picture?.width}x${picture?.height} ${g} ${paperShadow.blur} ${paperShadow.offsetY} ${paperShadow.color}`;
      drawKept(ctx, key, { x: x - reach, y: y - reach, w: g + 2 * reach, h: h + 2 * reach }, paint, true);
    }
    const caption = s.media[j]?.caption || s.items[j] || "";
    if (caption) {
      ctx.font = fontSpec(500, 0.075 * g, "serif", true);
      ctx.textAlign = "center";
      ctx.fillStyle = "#3b3a36";
      const side = g - 2 * border;
      ctx.fillText(caption, 0, (y + border + side + y + h) / 2, side);
    }
    ctx.restore();
  });
};

function photoPlaceholder(ctx: Ctx2D, r: Rect): void {
  ctx.fillStyle = "#e9e6dd";
  ctx.fillRect(r.x, r.y, r.w, r.h);
  ctx.font = sectionFont(700, 0.09 * r.w, "manrope");
  ctx.textAlign = "center";
  ctx.fillStyle = "#5b5953";
  ctx.fillText("Add media", r.x + r.w / 2, r.y + r.h / 2);
}

/** One print at (x, y), g × h: paper casting its shadow, the photo in its border. */
function drawPrint(
  ctx: Ctx2D,
  x: number,
  y: number,
  g: number,
  h: number,
  border: number,
  shadow: ShadowSpec,
  photo: (r: Rect) => void,
): void {
  const side = g - 2 * border;
  shadowedRoundRect(ctx, shadow, { x, y, w: g, h }, 0, "#fbfaf6");
  const paper = ctx.createLinearGradient(0, y, 0, y + h);
  paper.addColorStop(0, "rgba(0,0,0,0)");
  paper.addColorStop(1, "rgba(0,0,0,0.05)");
  ctx.fillStyle = paper;
  ctx.fillRect(x, y, g, h);
  const r = { x: x + border, y: y + border, w: side, h: side };
  ctx.save();
  ctx.beginPath();
  ctx.rect(r.x, r.y, r.w, r.h);
  ctx.clip();
  photo(r);
  ctx.restore();
  ctx.lineWidth = 2;
  ctx.strokeStyle = "rgba(0,0,0,0.18)";
  ctx.strokeRect(r.x, r.y, r.w, r.h);
}

/** How far the strip has scrolled at local time t: none while it fits the frame. */
export function filmScroll(stripLength: number, W: number, duration: number, t: number): number {
  return stripLength > W ? (stripLength - W) * clamp01((t - 0.8) / Math.max(1, duration - 1.6)) : 0;
}

export const drawFilmstrip: KindDrawer = (ctx, W, H, s, palette, c, box, env, local) => {
  const space = spaceUnderTitle(ctx, W, s, palette, c, box);
  const n = s.media.length || 5;
  const h = Math.min(0.9 * space.h, 0.5 * H) * share(s.mediaSize, 0.8) * 1.2;
  if (!(h > 0)) return;
  const band = 0.14 * h;
  const e = h - 2 * band;
  const fw = 1.5 * e;
  const gap = 0.06 * fw;
  const S = n * fw + (n + 1) * gap;
  const p = easeOutCubic(clamp01(c / 0.7));
  const x0 = (S > W ? -filmScroll(S, W, s.duration, local) : (W - S) / 2) + 0.6 * W * (1 - p);
  const top = space.y + (space.h - h) / 2;
  ctx.save();
  mulAlpha(ctx, clamp01(2 * c));
  // The film, one frame width past both ends; only what can show is drawn.
  const [fx0, fx1] = [Math.max(x0 - fw, -fw), Math.min(x0 + S + fw, W + fw)];
  if (fx1 > fx0) {
    // The whole film's shadow from one sprite made once per strip size: the part past the
    // frame costs nothing to blit, and a shadow fitted to what shows changes size every frame.
    shadowedRoundRect(ctx, mediaShadowSpec(s), { x: x0 - fw, y: top, w: S + 2 * fw, h }, 0, "#0e0e11");
    const u = 0.055 * h;
    const pitch = 2.2 * u;
    ctx.fillStyle = rgba(palette.text, isLightPalette(palette) ? 0.85 : 0.22);
    const first = Math.max(0, Math.floor((fx0 - (x0 - fw)) / pitch));
    // Every hole in one path and one fill: a fill a hole cost a millisecond or two a frame.
    ctx.beginPath();
    for (let hx = x0 - fw + first * pitch; hx < fx1; hx += pitch)
      for (const by of [top + band / 2, top + h - band / 2]) ctx.roundRect(hx, by - u / 2, 1.3 * u, u, 0.25 * u);
    ctx.fill();
  }
  for (let i = 0; i < n; i++) {
    const x = x0 + gap + i * (fw + gap);
    if (x + fw < -fw || x > W + fw) continue;
    const r = { x, y: top + band, w: fw, h: e };
    drawFrame(ctx, r, i, band, s, env, fw);
  }
  ctx.restore();
};

function drawFrame(
  ctx: Ctx2D,
  r: Rect,
  i: number,
  band: number,
  s: Parameters<KindDrawer>[3],
  env: Parameters<KindDrawer>[7],
  fw: number,
) {
  const picture = mediaPicture(env, s, i);
  ctx.save();
  ctx.beginPath();
  ctx.rect(r.x, r.y, r.w, r.h);
  ctx.save();
  ctx.clip();
  if (picture) coverMedia(ctx, env, s, i, picture, r);
  else {
    ctx.fillStyle = "#1b1b20";
    ctx.fillRect(r.x, r.y, r.w, r.h);
    ctx.font = sectionFont(700, 0.12 * r.h, "manrope");
    ctx.textAlign = "center";
    ctx.fillStyle = "#ffffff";
    ctx.fillText("Add media", r.x + r.w / 2, r.y + r.h / 2);
  }
  const caption = s.media[i]?.caption ?? "";
  if (caption) {
    const size = 0.09 * r.h;
    ctx.font = sectionFont(700, size, s.font);
    ctx.textAlign = "left";
    fillTitleText(ctx, caption, r.x + 0.6 * size, r.y + r.h - 1.1 * size, "#ffffff", 0.6, size);
  }
  ctx.restore();
  ctx.lineWidth = 1;
  ctx.strokeStyle = "rgba(255,255,255,0.12)";
  ctx.strokeRect(r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
  ctx.font = fontSpec(700, 0.42 * band, "mono");
  ctx.textAlign = "right";
  ctx.fillStyle = "rgba(255,255,255,0.35)";
  ctx.fillText(String(i + 1).padStart(2, "0"), r.x + fw, r.y + r.h + band / 2);
  ctx.restore();
}
