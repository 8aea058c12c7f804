// The media kind: one picture or clip, a grid, a sequence that cross-fades, a carousel that slides,
// or a picture beside words.
import { easeOutCubic } from "../../../../base/easing";
import { clamp01 } from "../../../../base/math";
import type { Section } from "../../../../model/elements/section";
import type { RenderEnv } from "../../../env";
import type { Ctx2D, Rect, SizedSource } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawMediaPlaceholder, drawMediaTile, strokeHairline } from "../media";
import { drawAnimatedParagraph } from "../motion";
import { sectionState } from "../state";
import { fract, mulAlpha, sectionFont, type SectionPalette } from "../util";
import {
  blockEntrance,
  captionPill,
  fitInside,
  mediaShadowPlate,
  headingLine,
  mediaCopy,
  mediaPicture,
  mediaRadiusPx,
  progress,
  share,
  withEntrance,
} from "./common";

/**
 * One media tile entering at progress p, with `alpha` on top: shadow, picture (from its copy with
 * `copy`), hairline and caption.
 */
export function drawEnteringTile(
  ctx: Ctx2D,
  W: number,
  H: number,
  section: Section,
  palette: SectionPalette,
  picture: SizedSource | undefined,
  caption: string,
  r: Rect,
  p: number,
  alpha = 1,
  copy?: { env: RenderEnv; file: string },
): void {
  if (!(r.w > 0 && r.h > 0) || !(alpha > 0)) return;
  const R = sectionState.R;
  const st = blockEntrance(section, p);
  const radius = mediaRadiusPx(W, H, section);
  ctx.save();
  mulAlpha(ctx, alpha);
  withEntrance(ctx, st, r.x + r.w / 2, r.y + r.h / 2, r, 0.1 * R, (g) => {
    mediaShadowPlate(g, section, r, radius);
    drawMediaTile(g, picture, r.x, r.y, r.w, r.h, radius, section.mediaFit, palette, copy);
    strokeHairline(g, r.x, r.y, r.w, r.h, radius, section);
    if (caption) {
      const size = Math.min(0.034 * R, 0.12 * r.h);
      captionPill(g, caption, r.x + r.w / 2, r.y + r.h - 2.1 * size, size, section.font);
    }
  });
  ctx.restore();
}

/** `k` of the area, centred; shrunk to the picture's shape when the section fits pictures inside. */
function centredShare(area: Rect, k: number, section: Section, picture: SizedSource | undefined, shrink: boolean): Rect {
  const r = { x: area.x + (area.w * (1 - k)) / 2, y: area.y + (area.h * (1 - k)) / 2, w: area.w * k, h: area.h * k };
  return shrink && section.mediaFit === "contain" && picture ? fitInside(r, picture.width, picture.height) : r;
}

/** Grid columns for n items: 1, 2 up to four, else 3. */
export const gridColumns = (n: number): number => (n <= 1 ? 1 : n <= 4 ? 2 : 3);

/** The cells of an n-item grid taking k of the area, centred, with the given gap. */
export function gridCells(area: Rect, n: number, k: number, gap: number): Rect[] {
  const cols = gridColumns(n);
  const rows = Math.ceil(n / cols);
  const [gw, gh] = [area.w * k, area.h * k];
  const [x0, y0] = [area.x + (area.w - gw) / 2, area.y + (area.h - gh) / 2];
  const cw = (gw - gap * (cols - 1)) / cols;
  const ch = (gh - gap * (rows - 1)) / rows;
  return Array.from({ length: n }, (_, i) => ({
    x: x0 + (i % cols) * (cw + gap),
    y: y0 + Math.floor(i / cols) * (ch + gap),
    w: cw,
    h: ch,
  }));
}

export interface SequenceShown {
  /** The item shown now, and its alpha (1 once the cross-fade is over). */
  current: number;
  currentAlpha: number;
  /** The item fading out, or -1. */
  previous: number;
  previousAlpha: number;
}

/** Which items a sequence of n items over `duration` shows at local time t. */
export function sequenceAt(n: number, duration: number, t: number): SequenceShown {
  const slice = duration / Math.max(1, n);
  const current = Math.max(0, Math.min(n - 1, Math.floor(t / slice)));
  const s = t - current * slice;
  if (current > 0 && s < 0.35) {
    const f = clamp01(s / 0.35);
    return { current, currentAlpha: f, previous: current - 1, previousAlpha: 1 - f };
  }
  return { current, currentAlpha: 1, previous: -1, previousAlpha: 0 };
}

/** The carousel's shown position (fractional while sliding) for n items at local time t. */
export function carouselPosition(n: number, duration: number, t: number): number {
  const f = Math.max(0, Math.min(n - 1, (t * n) / Math.max(1e-6, duration)));
  const base = Math.floor(f);
  return base + easeOutCubic(clamp01(fract(f) / 0.35 - 1.8));
}

export const drawMediaKind: KindDrawer = (ctx, W, H, s, palette, c, box, env, local) => {
  const R = sectionState.R;
  const k = share(s.mediaSize, 0.8);
  const n = s.media.length;
  if (s.mediaLayout === "side") {
    drawSide(ctx, W, H, s, palette, c, box, env, k);
    return;
  }
  const ts = 0.06 * R;
  const titled = headingLine(ctx, s, palette, W / 2, box.y + 0.6 * ts, ts, "center", progress(c, 0, 0.5)) > 0;
  const top = titled ? box.y + 1.6 * ts : box.y;
  const area: Rect = { x: box.x, y: top, w: box.w, h: box.y + box.h - top };
  const caption = (i: number) => s.media[i]?.caption ?? "";
  const tile = (i: number, r: Rect, p: number, alpha = 1) =>
    drawEnteringTile(ctx, W, H, s, palette, mediaPicture(env, s, i), caption(i), r, p, alpha, mediaCopy(env, s, i));
  if (n === 0) {
    const r = centredShare(area, k, s, undefined, false);
    const st = blockEntrance(s, progress(c, 0, 0.6));
    withEntrance(ctx, st, r.x + r.w / 2, r.y + r.h / 2, r, 0, (g) =>
      drawMediaPlaceholder(g, r.x, r.y, r.w, r.h, mediaRadiusPx(W, H, s), palette),
    );
    return;
  }
  switch (s.mediaLayout) {
    case "grid": {
      const cells = gridCells(area, n, k, 0.025 * Math.min(W, H));
      cells.forEach((r, i) => tile(i, r, progress(c, 0.14 * i, 0.55)));
      return;
    }
    case "sequence": {
      const shown = sequenceAt(n, s.duration, local);
      const place = (i: number) => centredShare(area, k, s, mediaPicture(env, s, i), true);
      if (shown.previous >= 0) tile(shown.previous, place(shown.previous), 1, shown.previousAlpha);
      tile(shown.current, place(shown.current), shown.current === 0 ? progress(c, 0, 0.6) : 1, shown.currentAlpha);
      return;
    }
    case "carousel": {
      const pos = carouselPosition(n, s.duration, local);
      const [cw, ch] = [0.62 * area.w, k * area.h];
      const pitch = cw + 0.05 * area.w;
      for (let i = 0; i < n; i++) {
        const cx = area.x + area.w / 2 + (i - pos) * pitch;
        const r = { x: cx - cw / 2, y: area.y + (area.h - ch) / 2, w: cw, h: ch };
        if (r.x + r.w < -0.2 * W || r.x > 1.2 * W) continue;
        tile(i, r, i === 0 ? progress(c, 0, 0.6) : 1, Math.max(0.35, 1 - 0.5 * Math.abs(i - pos)));
      }
      return;
    }
    default:
      tile(0, centredShare(area, k, s, mediaPicture(env, s, 0), true), progress(c, 0, 0.6));
  }
};

/** The picture on one side, the title and body beside it (under it in portrait). */
function drawSide(
  ctx: Ctx2D,
  W: number,
  H: number,
  s: Section,
  palette: SectionPalette,
  c: number,
  box: Rect,
  env: RenderEnv,
  k: number,
): void {
  const R = sectionState.R;
  const picture = mediaPicture(env, s, 0);
  let r: Rect;
  let words: { x: number; y: number; w: number };
  if (sectionState.portrait) {
    r = { x: box.x + (box.w * (1 - k)) / 2, y: box.y, w: box.w * k, h: box.h / 2 };
    words = { x: box.x, y: box.y + box.h / 2 + 0.08 * R, w: box.w };
  } else {
    r = { x: box.x, y: box.y + (box.h * (1 - k)) / 2, w: 0.52 * box.w, h: box.h * k };
    words = { x: box.x + 0.58 * box.w, y: box.y + 0.3 * box.h, w: 0.42 * box.w };
  }
  if (s.mediaFit === "contain" && picture) r = fitInside(r, picture.width, picture.height);
  drawEnteringTile(ctx, W, H, s, palette, picture, s.media[0]?.caption ?? "", r, progress(c, 0, 0.6), 1, mediaCopy(env, s, 0));
  const ts = 0.065 * R;
  const bs = 0.038 * R;
  let y = words.y;
  if (s.title) {
    ctx.font = sectionFont(700, ts, s.font);
    y += drawAnimatedParagraph(
      ctx,
      s.title,
      words.x,
      y + 0.55 * ts,
      ts,
      words.w,
      palette.text,
      "left",
      s.anim,
      progress(c, 0.2, 0.6),
      1.1,
    );
    y += 0.4 * ts;
  }
  if (s.body) {
    ctx.font = sectionFont(600, bs, s.font);
    drawAnimatedParagraph(
      ctx,
      s.body,
      words.x,
      y + 0.6 * bs,
      bs,
      words.w,
      palette.dim,
      "left",
      s.anim,
      progress(c, 0.45, 0.6),
      1.35,
    );
  }
}
