// Stat, KPI cards, timeline and countdown: numbers that count and milestones that arrive.
import { easeOutBack, easeOutCubic } from "../../../../base/easing";
import { wrapText } from "../../../text/wrap";
import type { Ctx2D } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { drawAnimatedLine, drawAnimatedParagraph, fillTitleText, sectionEntrance } from "../motion";
import { drawBadge } from "../plates";
import { sectionState } from "../state";
import {
  alignedLeft,
  anchorX,
  formatNumber,
  mod,
  mulAlpha,
  parseNumberText,
  rgba,
  sectionFont,
  setTracking,
  splitFields,
  unit,
} from "../util";
import { cardPlate, headingText, headingParagraph, nonBlank, progress, scaleAbout, wholeEntrance } from "./common";
import { cellGrid } from "./panels";

/** The stat's count-up factor at content time c. */
export function statFactor(countUp: boolean, c: number): number {
  return countUp ? easeOutCubic(unit(c / 1.6)) : c > 0 ? 1 : 0;
}

/** A number text counted up to `k` of its value: prefix and suffix stay, the decimals are the text's. */
export function countedText(text: string, k: number): string {
  const p = parseNumberText(text);
  return p.prefix + formatNumber(p.value * k, p.decimals) + p.suffix;
}

/** A titled number in the accent, centred on (cx, cy) with the entrance's scale about its centre. */
function drawNumber(ctx: Ctx2D, text: string, cx: number, cy: number, size: number, colour: string, shadow: number): void {
  const w = ctx.measureText(text).width;
  ctx.textAlign = "center";
  fillTitleText(ctx, text, cx, cy, colour, shadow, size, true, cx - w / 2, w);
}

export const drawStat: KindDrawer = (ctx, W, H, s, palette, c) => {
  const R = sectionState.R;
  const d = 0.27 * R;
  const y = 0.46 * H;
  const ax = anchorX(W, s.textAlign);
  const st = s.stat;
  const text = st.prefix + formatNumber(st.value * statFactor(st.countUp, c), st.decimals) + st.suffix;
  const e = sectionEntrance(wholeEntrance(s.anim, "rise"), progress(c, 0, 0.6), d);
  if (e.alpha > 0.003) {
    ctx.save();
    ctx.font = sectionFont(700, d, s.font);
    const w = ctx.measureText(text).width;
    const cx = alignedLeft(ax, w, s.textAlign) + w / 2;
    mulAlpha(ctx, e.alpha);
    ctx.translate(e.dx, e.dy);
    scaleAbout(ctx, cx, y, e.scale);
    drawNumber(ctx, text, cx, y, d, palette.accent, 0.3);
    ctx.restore();
  }
  if (st.label) {
    const l = 0.05 * R;
    ctx.font = sectionFont(700, l, s.font);
    drawAnimatedParagraph(
      ctx,
      st.label,
      ax,
      y + 0.62 * d + l,
      l,
      0.7 * W,
      palette.text,
      s.textAlign,
      s.anim,
      progress(c, 0.3, 0.6),
    );
  }
  if (s.title) {
    ctx.save();
    setTracking(ctx, 0.1);
    ctx.font = sectionFont(700, 0.04 * R, s.font);
    drawAnimatedLine(
      ctx,
      s.title.toUpperCase(),
      ax,
      y - 0.7 * d,
      0.04 * R,
      palette.dim,
      s.textAlign,
      s.anim,
      progress(c, 0, 0.5),
    );
    ctx.restore();
  }
  drawBadge(ctx, s.badge, ax, y - d * (s.title ? 0.98 : 0.7), 0.024 * R, palette, s.textAlign, progress(c, 0, 0.5));
};

/** Columns of the number cards. */
export function kpiColumns(n: number, portrait: boolean): number {
  return portrait ? Math.min(2, n) : n <= 3 ? n : Math.ceil(n / 2);
}

export const drawKpi: KindDrawer = (ctx, W, H, s, palette, c, B) => {
  const R = sectionState.R;
  let y = B.y;
  if (s.badge) {
    drawBadge(ctx, s.badge, anchorX(W, s.textAlign), y + 0.02 * R, 0.024 * R, palette, s.textAlign, progress(c, 0, 0.5));
    y += 0.06 * R;
  }
  if (s.title) {
    const ts = 0.065 * R;
    headingText(ctx, s, palette, s.title, anchorX(W, s.textAlign), y + 0.6 * ts, ts, s.textAlign, progress(c, 0, 0.5));
    y += 1.8 * ts;
  }
  const items = nonBlank(s.items).slice(0, 6);
  const n = Math.max(1, items.length);
  const gap = 0.025 * Math.min(W, H);
  const cells = cellGrid(n, kpiColumns(n, sectionState.portrait), B.x, B.w, y, B.y + B.h - y, gap, (w) => 0.7 * w);
  const radius = Math.min(W, H) * Math.max(0.01, Number.isFinite(s.cardRadius) ? s.cardRadius : 0.03);
  const key = wholeEntrance(s.anim, "pop");
  const style = s.cardStyle === "frosted" ? "glass" : s.cardStyle;
  cells.forEach((cell, j) => {
    const e = sectionEntrance(key, progress(c, 0.2 + 0.15 * j, 0.55), 0.06 * R);
    if (!(e.alpha > 0.003)) return;
    const [value, label] = [0, 1].map((f) => splitFields(items[j] ?? "")[f] ?? "");
    const [cx, cy] = [cell.x + cell.w / 2, cell.y + cell.h / 2];
    ctx.save();
    mulAlpha(ctx, e.alpha);
    ctx.translate(e.dx, e.dy);
    scaleAbout(ctx, cx, cy, e.scale);
    cardPlate(ctx, cell.x, cell.y, cell.w, cell.h, radius, style, palette.card, palette, 0.35);
    const vs = Math.min(0.36 * cell.h, 0.2 * cell.w);
    ctx.font = sectionFont(700, vs, s.font);
    drawNumber(
      ctx,
      countedText(value, easeOutCubic(progress(c, 0.35 + 0.15 * j, 1.4))),
      cx,
      cy - 0.1 * cell.h,
      vs,
      palette.accent,
      0,
    );
    if (label) {
      const ls = Math.min(0.13 * cell.h, 0.075 * cell.w);
      ctx.font = sectionFont(700, ls, s.font);
      ctx.textAlign = "center";
      ctx.fillStyle = palette.dim;
      wrapText(ctx, label, 0.85 * cell.w).forEach((line, m) =>
        ctx.fillText(line, cx, cy + 0.16 * cell.h + 0.25 * vs + m * 1.25 * ls),
      );
    }
    ctx.restore();
  });
};

export const drawTimeline: KindDrawer = (ctx, W, H, s, palette, c, B) => {
  const R = sectionState.R;
  const ts = 0.065 * R;
  headingParagraph(
    ctx,
    s,
    palette,
    s.title,
    anchorX(W, s.textAlign),
    B.y + 0.7 * ts,
    ts,
    B.w,
    s.textAlign,
    progress(c, 0, 0.6),
    1.1,
  );
  const items = nonBlank(s.items);
  if (items.length === 0) return;
  const slot = B.w / items.length;
  const ly = 0.58 * H;
  const [x0, x1] = [B.x + slot / 2, B.x + B.w - slot / 2];
  const grow = easeOutCubic(progress(c, 0.2, 1.4));
  if (grow > 0 && x1 > x0) {
    ctx.beginPath();
    ctx.moveTo(x0, ly);
    ctx.lineTo(x0 + (x1 - x0) * grow, ly);
    ctx.strokeStyle = rgba(palette.text, 0.25);
    ctx.lineWidth = Math.max(2, 0.006 * R);
    ctx.lineCap = "round";
    ctx.stroke();
  }
  const n = Math.min(0.02 * R, 0.08 * slot);
  const ds = 0.036 * R;
  const bs = 0.034 * R;
  items.forEach((item, i) => {
    const q = progress(c, 0.3 + 0.32 * i, 0.5);
    if (!(q > 0)) return;
    const cx = B.x + slot * (i + 0.5);
    const b = easeOutBack(q);
    ctx.save();
    mulAlpha(ctx, unit(2 * q));
    ctx.beginPath();
    ctx.arc(cx, ly, n * b, 0, 2 * Math.PI);
    ctx.fillStyle = palette.accent;
    ctx.fill();
    ctx.beginPath();
    ctx.arc(cx, ly, 1.8 * n * b, 0, 2 * Math.PI);
    ctx.strokeStyle = rgba(palette.accent, 0.4);
    ctx.lineWidth = Math.max(1, 0.5 * n);
    ctx.stroke();
    ctx.restore();
    const [date, ...what] = splitFields(item);
    const text = what.join(" | ");
    const side = i % 2 === 0 ? -1 : 1;
    ctx.font = sectionFont(700, ds, s.font);
    drawAnimatedLine(ctx, date, cx, ly + side * (3 * n + 0.9 * ds), ds, palette.accent, "center", "rise", q);
    if (text) {
      ctx.font = sectionFont(600, bs, s.font);
      const lines = wrapText(ctx, text, 0.95 * slot).length;
      const start = 3 * n + 2.1 * ds;
      // Above the line the paragraph ends at that distance, so it never runs into the date.
      const y = side > 0 ? ly + start : ly - start - (lines - 1) * 1.2 * bs;
      drawAnimatedParagraph(ctx, text, cx, y, bs, 0.95 * slot, palette.text, "center", "rise", q, 1.2);
    }
  });
};

export interface CountdownPhase {
  /** The start number, 1 to 10. */
  n: number;
  /** Seconds per number. */
  step: number;
  /** The number's index (n − k is shown); k ≥ n is the closing word; -1 before the count starts. */
  k: number;
  /** How far into its step, 0 to 1. */
  u: number;
}

/** Where a countdown is at the section's local time t. */
export function countdownPhase(count: number, duration: number, t: number): CountdownPhase {
  const n = Math.min(10, Math.max(1, Number.isFinite(count) ? Math.round(count) : 3));
  const g = Math.min(1.2, 0.25 * duration);
  const step = Math.max(0.3, (duration - g - 0.2) / n);
  if (t < 0.2) return { n, step, k: -1, u: 0 };
  return { n, step, k: Math.floor((t - 0.2) / step), u: mod(t - 0.2, step) / step };
}

/** The count runs on the section's own time, so it keeps pace whatever the entrance speed. */
export const drawCountdown: KindDrawer = (ctx, W, H, s, palette, c, _B, _env, t) => {
  const R = sectionState.R;
  const [cx, cy] = [W / 2, 0.5 * H];
  const m = 0.24 * R;
  if (s.title) {
    const ts = 0.045 * R;
    ctx.font = sectionFont(700, ts, s.font);
    drawAnimatedLine(ctx, s.title.toUpperCase(), cx, cy - m - 1.6 * ts, ts, palette.dim, "center", "fade", progress(c, 0, 0.4));
  }
  const width = Math.max(3, 0.014 * R);
  ctx.lineCap = "round";
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.arc(cx, cy, m, 0, 2 * Math.PI);
  ctx.strokeStyle = rgba(palette.text, 0.15);
  ctx.stroke();
  const ph = countdownPhase(s.count, s.duration, t);
  if (ph.k < 0) return;
  if (ph.k < ph.n) {
    if (ph.u < 1) {
      ctx.beginPath();
      ctx.arc(cx, cy, m, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * (1 - ph.u));
      ctx.strokeStyle = palette.accent;
      ctx.stroke();
    }
    const size = 0.3 * R;
    ctx.save();
    mulAlpha(ctx, 1 - unit((ph.u - 0.8) / 0.2));
    scaleAbout(ctx, cx, cy, 0.7 + 0.3 * easeOutBack(unit(ph.u / 0.25)));
    ctx.font = sectionFont(700, size, s.font);
    ctx.textAlign = "center";
    fillTitleText(ctx, String(ph.n - ph.k), cx, cy + 0.05 * size, palette.text, 0.3, size);
    ctx.restore();
    return;
  }
  const x = unit((t - 0.2 - ph.step * ph.n) / 0.4);
  ctx.save();
  mulAlpha(ctx, 1 - 0.6 * x);
  ctx.beginPath();
  ctx.arc(cx, cy, m * (1 + 0.6 * x), 0, 2 * Math.PI);
  ctx.strokeStyle = palette.accent;
  ctx.stroke();
  ctx.restore();
  const word = easeOutBack(x);
  if (!(word > 0)) return;
  ctx.save();
  // The closing word stands at full strength, whatever the cut-out is doing to the ring.
  ctx.globalAlpha = 1;
  scaleAbout(ctx, cx, cy, word);
  const size = 0.22 * R;
  ctx.font = sectionFont(700, size, s.font);
  ctx.textAlign = "center";
  fillTitleText(ctx, s.subtitle || "Go!", cx, cy, palette.accent, 0.3, size);
  ctx.restore();
};
