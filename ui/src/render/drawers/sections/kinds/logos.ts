// A row of marks: pictures become logos (greyed when fitted), lines of text become wordmarks.
import { easeOutCubic } from "../../../../base/easing";
import { roundRectPath } from "../../../text/path";
import type { Ctx2D, Rect, SizedSource } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawMediaPlaceholder } from "../media";
import { drawAnimatedLine } from "../motion";
import { sectionState } from "../state";
import { mulAlpha, sectionFont, setTracking, type SectionPalette } from "../util";
import { drawKept, fitInside, mediaCopy, mediaPicture, nonBlank, progress } from "./common";

export type LogoMark = { kind: "picture"; index: number } | { kind: "word"; text: string };

/** The marks: the pictures, then the items as wordmarks; with none, the wordmark "Your logos". */
export function logoMarks(mediaCount: number, items: readonly string[]): LogoMark[] {
  const marks: LogoMark[] = [
    ...Array.from({ length: mediaCount }, (_, index) => ({ kind: "picture" as const, index })),
    ...nonBlank(items).map((text) => ({ kind: "word" as const, text: text.trim() })),
  ];
  return marks.length ? marks : [{ kind: "word", text: "Your logos" }];
}

/** Columns for n marks: at most 3 in portrait, else all of up to four, else half (rounded up). */
export const logoColumns = (n: number, portrait: boolean): number => (portrait ? Math.min(n, 3) : n <= 4 ? n : Math.ceil(n / 2));

/** Each mark's centre, row by row, every row centred on its own; rows 0.2·H apart about 0.5·H. */
export function logoCentres(n: number, cols: number, cellW: number, W: number, H: number, shift: number): [number, number][] {
  const rows = Math.ceil(n / cols);
  const pitch = 0.2 * H;
  return Array.from({ length: n }, (_, i) => {
    const row = Math.floor(i / cols);
    const inRow = Math.min(cols, n - row * cols);
    const col = i % cols;
    return [W / 2 + (col - (inRow - 1) / 2) * cellW, 0.5 * H + (row - (rows - 1) / 2) * pitch + shift];
  });
}

/**
 * A picture mark fitted in its box; greyed through a filter bounded by the box. A greyed image is
 * kept greyed at its drawn size (`file` names it): filtering each logo costs milliseconds a frame.
 */
function pictureMark(ctx: Ctx2D, picture: SizedSource, box: Rect, grey: boolean, file: string | undefined, i: number): void {
  const r = fitInside(box, picture.width, picture.height);
  const mark = (g: Ctx2D) => {
    g.save();
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = "high";
    if (grey) {
      g.beginPath();
      g.rect(Math.floor(r.x) - 1, Math.floor(r.y) - 1, Math.ceil(r.w) + 2, Math.ceil(r.h) + 2);
      g.clip();
      g.filter = "grayscale(1) contrast(1.1)";
    }
    g.drawImage(picture.source, r.x, r.y, r.w, r.h);
    g.restore();
  };
  if (grey && file !== undefined)
    // A kept layer per mark: the same logo twice lands at two places between pixels.
    drawKept(ctx, `grey-logo ${i} ${file} ${picture.width}x${picture.height} ${r.w} ${r.h}`, r, mark);
  else mark(ctx);
}

function wordMark(ctx: Ctx2D, text: string, cx: number, cy: number, size: number, font: string, palette: SectionPalette): void {
  ctx.save();
  ctx.font = sectionFont(700, size, font);
  const tw = ctx.measureText(text).width;
  const sq = 0.7 * size;
  const gap = 0.35 * size;
  const left = cx - (sq + gap + tw) / 2;
  roundRectPath(ctx, left, cy - sq / 2, sq, sq, 0.25 * sq);
  ctx.fillStyle = palette.accent;
  ctx.fill();
  ctx.textAlign = "left";
  ctx.fillStyle = palette.text;
  ctx.fillText(text, left + sq + gap, cy);
  ctx.restore();
}

export const drawLogos: KindDrawer = (ctx, W, H, s, palette, c, box, env) => {
  const R = sectionState.R;
  const marks = logoMarks(s.media.length, s.items);
  const n = marks.length;
  const cols = logoColumns(n, sectionState.portrait);
  const rows = Math.ceil(n / cols);
  const pitch = 0.2 * H;
  const ts = 0.032 * R;
  let shift = 0;
  if (s.title) {
    const rowsTop = 0.5 * H - (rows * pitch) / 2;
    ctx.save();
    setTracking(ctx, 0.14);
    ctx.font = sectionFont(700, ts, s.font);
    drawAnimatedLine(
      ctx,
      s.title.toUpperCase(),
      W / 2,
      rowsTop - 2.2 * ts,
      ts,
      palette.dim,
      "center",
      "fade",
      progress(c, 0, 0.5),
    );
    ctx.restore();
    shift = 0.6 * ts;
  }
  const cellW = Math.min(box.w / cols, 0.24 * W);
  const grey = s.mediaFit === "contain";
  logoCentres(n, cols, cellW, W, H, shift).forEach(([cx, cy], i) => {
    const q = progress(c, 0.2 + 0.1 * i, 0.5);
    if (!(q > 0)) return;
    const e = easeOutCubic(q);
    ctx.save();
    mulAlpha(ctx, 0.92 * e);
    ctx.translate(0, (1 - e) * 0.03 * R);
    const mark = marks[i];
    if (mark.kind === "word") wordMark(ctx, mark.text, cx, cy, Math.min(0.32 * pitch, 0.16 * cellW), s.font, palette);
    else {
      const fit = { x: cx - 0.39 * cellW, y: cy - 0.31 * pitch, w: 0.78 * cellW, h: 0.62 * pitch };
      const picture = mediaPicture(env, s, mark.index);
      if (picture) pictureMark(ctx, picture, fit, grey, mediaCopy(env, s, mark.index)?.file, i);
      else drawMediaPlaceholder(ctx, fit.x, fit.y, fit.w, fit.h, 0.12 * fit.h, palette, "Logo");
    }
    ctx.restore();
  });
};
