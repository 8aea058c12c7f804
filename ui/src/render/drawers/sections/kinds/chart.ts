// Charts: bars, rows, a line or area that draws itself, and donut or pie slices with a legend.
import { easeOutCubic } from "../../../../base/easing";
import type { ChartPoint, Section } from "../../../../model/elements/section";
import { chartColours } from "../../../../model/sectionLooks";
import { roundRectPath } from "../../../text/path";
import type { Ctx2D, Rect } from "../../../types";
import type { KindDrawer } from "../drawSection";
import { sectionState } from "../state";
import { formatNumber, mulAlpha, rgba, sectionFont, seriesColour, unit, type SectionPalette } from "../util";
import { headingText, progress } from "./common";

/** The points a chart draws: those with a finite value. */
export function chartPoints(series: readonly ChartPoint[]): ChartPoint[] {
  return series.filter((p) => Number.isFinite(p.value));
}

/** The scale's top: the largest value, negatives counted as 0, never below 0.000001. */
export function chartMax(points: readonly ChartPoint[]): number {
  return Math.max(0.000001, ...points.map((p) => Math.max(0, p.value)));
}

/** A value as charts write it: whole numbers without decimals, others with one, then the unit. */
export function chartValueText(value: number, whole: boolean, unitText: string): string {
  return formatNumber(value, whole ? 0 : 1) + unitText;
}

export interface Slice {
  index: number;
  /** Clockwise from the top, radians. */
  from: number;
  to: number;
  /** The point's share of the total, 0 to 1. */
  share: number;
}

/**
 * Donut and pie slices covering `sweep` of the circle. A negative value counts as 0: it takes
 * no slice and a share of 0, where a negative share would run its slice backwards.
 */
export function chartSlices(points: readonly ChartPoint[], sweep: number): Slice[] {
  const values = points.map((p) => Math.max(0, p.value));
  const total = values.reduce((a, b) => a + b, 0) || 1;
  const slices: Slice[] = [];
  let at = -Math.PI / 2;
  values.forEach((v, index) => {
    const share = v / total;
    const span = share * sweep * 2 * Math.PI;
    if (span > 0) slices.push({ index, from: at, to: at + span, share });
    at += span;
  });
  return slices;
}

/** Each point's share of the total as a whole percentage, negatives as 0. */
export function chartShares(points: readonly ChartPoint[]): number[] {
  const values = points.map((p) => Math.max(0, p.value));
  const total = values.reduce((a, b) => a + b, 0) || 1;
  return values.map((v) => Math.round((100 * v) / total));
}

/** Donut and pie stack the legend under the circle in portrait or in a narrow area. */
export function pieLayout(area: Rect, portrait: boolean): { stacked: boolean; r: number; cx: number; cy: number } {
  const stacked = portrait || area.w < 1.1 * area.h;
  const r = Math.max(0, stacked ? Math.min(0.3 * area.w, 0.26 * area.h) : Math.min(0.42 * area.h, 0.22 * area.w));
  return stacked
    ? { stacked, r, cx: area.x + area.w / 2, cy: area.y + 1.15 * r }
    : { stacked, r, cx: area.x + 1.25 * r, cy: area.y + area.h / 2 };
}

/** A point's colour; one the canvas cannot read falls back to the chart colour list. */
function setColour(ctx: Ctx2D, point: ChartPoint, i: number, palette: SectionPalette): string {
  ctx.fillStyle = chartColours[i % chartColours.length];
  const colour = seriesColour(point, i, palette);
  ctx.fillStyle = colour;
  return colour;
}

interface Plot {
  ctx: Ctx2D;
  s: Section;
  palette: SectionPalette;
  c: number;
  area: Rect;
  points: ChartPoint[];
  R: number;
}

export const drawChart: KindDrawer = (ctx, _W, _H, s, palette, c, B) => {
  const R = sectionState.R;
  const ts = 0.06 * R;
  headingText(ctx, s, palette, s.chart.title || s.title, B.x, B.y + 0.5 * ts, ts, "left", progress(c, 0, 0.5));
  const area = { x: B.x, y: B.y + 1.6 * ts, w: B.w, h: B.h - 1.6 * ts };
  const points = chartPoints(s.chart.series);
  ctx.textAlign = "left";
  if (points.length === 0) {
    ctx.font = sectionFont(600, 0.035 * R, s.font);
    ctx.fillStyle = palette.dim;
    ctx.fillText("Add data in the panel", area.x, area.y + area.h / 2);
    return;
  }
  const plot: Plot = { ctx, s, palette, c, area, points, R };
  switch (s.chart.type) {
    case "hbar":
      return drawRows(plot);
    case "line":
    case "area":
      return drawLine(plot, s.chart.type === "area");
    case "donut":
    case "pie":
      return drawPie(plot, s.chart.type === "donut");
    default:
      return drawBars(plot);
  }
};

function drawBars({ ctx, s, palette, c, area, points, R }: Plot): void {
  const l = 0.032 * R;
  const v = 0.036 * R;
  const max = chartMax(points);
  const slot = area.w / points.length;
  const bw = 0.58 * slot;
  const base = area.y + area.h - 1.8 * l;
  const tallest = Math.max(0, area.h - 1.8 * l - 1.6 * v);
  ctx.fillStyle = rgba(palette.text, 0.2);
  ctx.fillRect(area.x, base, area.w, Math.max(1, 0.003 * R));
  points.forEach((p, i) => {
    const x = area.x + slot * i + (slot - bw) / 2;
    const grow = easeOutCubic(progress(c, 0.15 + 0.12 * i, 0.8));
    const value = Math.max(0, p.value);
    const bh = (value / max) * tallest * grow;
    if (bh > 0) {
      roundRectPath(ctx, x, base - bh, bw, bh, Math.min(0.18 * bw, 0.012 * R));
      setColour(ctx, p, i, palette);
      ctx.fill();
    }
    ctx.textAlign = "center";
    ctx.font = sectionFont(600, l, s.font);
    ctx.fillStyle = palette.dim;
    ctx.fillText(p.label, x + bw / 2, base + 0.95 * l);
    if (s.chart.showValues && grow > 0.5) {
      ctx.save();
      mulAlpha(ctx, unit(2 * (grow - 0.5)));
      ctx.font = sectionFont(700, v, s.font);
      ctx.fillStyle = palette.text;
      ctx.fillText(chartValueText(value * grow, Number.isInteger(p.value), s.chart.unit), x + bw / 2, base - bh - 0.75 * v);
      ctx.restore();
    }
  });
}

function drawRows({ ctx, s, palette, c, area, points, R }: Plot): void {
  const l = 0.032 * R;
  const v = 0.036 * R;
  const max = chartMax(points);
  const row = area.h / points.length;
  const thick = Math.min(0.5 * row, 0.09 * R);
  ctx.font = sectionFont(600, l, s.font);
  const labels = Math.max(0, ...points.map((p) => ctx.measureText(p.label).width));
  const start = area.x + labels + l;
  const room = Math.max(0, area.w - labels - l - (s.chart.showValues ? 3.5 * v : 0));
  points.forEach((p, i) => {
    const y = area.y + row * (i + 0.5);
    ctx.textAlign = "left";
    ctx.font = sectionFont(600, l, s.font);
    ctx.fillStyle = palette.dim;
    ctx.fillText(p.label, area.x, y);
    roundRectPath(ctx, start, y - thick / 2, room, thick, thick / 2);
    ctx.fillStyle = rgba(palette.text, 0.08);
    ctx.fill();
    const grow = easeOutCubic(progress(c, 0.15 + 0.14 * i, 0.8));
    const value = Math.max(0, p.value);
    const len = (value / max) * room * grow;
    if (len > 0) {
      roundRectPath(ctx, start, y - thick / 2, len, thick, thick / 2);
      setColour(ctx, p, i, palette);
      ctx.fill();
    }
    if (s.chart.showValues && grow > 0) {
      ctx.font = sectionFont(700, v, s.font);
      ctx.fillStyle = palette.text;
      ctx.fillText(chartValueText(value * grow, Number.isInteger(p.value), s.chart.unit), start + room + 0.5 * v, y);
    }
  });
}

function drawLine({ ctx, s, palette, c, area, points, R }: Plot, filled: boolean): void {
  const l = 0.032 * R;
  const v = 0.036 * R;
  const max = chartMax(points);
  const base = area.y + area.h - 1.8 * l;
  const top = area.y + v;
  const span = base - top;
  const xy = points.map((p, i): [number, number] => [
    points.length === 1 ? area.x + area.w / 2 : area.x + (area.w * i) / (points.length - 1),
    base - (Math.max(0, p.value) / max) * span,
  ]);
  ctx.fillStyle = rgba(palette.text, 0.12);
  for (const f of [0, 0.25, 0.5, 0.75, 1]) ctx.fillRect(area.x, base - f * span, area.w, 1);
  const reveal = easeOutCubic(progress(c, 0.1, 1.4)) * area.w;
  const curve = () => {
    ctx.moveTo(xy[0][0], xy[0][1]);
    for (let i = 1; i < xy.length; i++) {
      const mx = (xy[i - 1][0] + xy[i][0]) / 2;
      ctx.bezierCurveTo(mx, xy[i - 1][1], mx, xy[i][1], xy[i][0], xy[i][1]);
    }
  };
  if (reveal > 0) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(area.x, area.y - area.h, reveal, 3 * area.h);
    ctx.clip();
    if (filled) {
      ctx.beginPath();
      curve();
      ctx.lineTo(xy[xy.length - 1][0], base);
      ctx.lineTo(xy[0][0], base);
      ctx.closePath();
      const g = ctx.createLinearGradient(0, area.y, 0, base);
      g.addColorStop(0, rgba(palette.accent, 0.45));
      g.addColorStop(1, rgba(palette.accent, 0.02));
      ctx.fillStyle = g;
      ctx.fill();
    }
    ctx.beginPath();
    curve();
    ctx.strokeStyle = palette.accent;
    ctx.lineWidth = Math.max(2, 0.008 * R);
    ctx.lineJoin = "round";
    ctx.lineCap = "round";
    ctx.stroke();
    ctx.restore();
  }
  ctx.textAlign = "center";
  points.forEach((p, i) => {
    const [x, y] = xy[i];
    if (x > area.x + reveal + 1) return;
    ctx.beginPath();
    ctx.arc(x, y, Math.max(3, 0.009 * R), 0, 2 * Math.PI);
    ctx.fillStyle = palette.accent;
    ctx.fill();
    ctx.font = sectionFont(600, l, s.font);
    ctx.fillStyle = palette.dim;
    ctx.fillText(p.label, x, base + 0.95 * l);
    if (s.chart.showValues) {
      ctx.font = sectionFont(700, 0.9 * v, s.font);
      ctx.fillStyle = palette.text;
      ctx.fillText(chartValueText(Math.max(0, p.value), Number.isInteger(p.value), s.chart.unit), x, y - 0.9 * v);
    }
  });
}

function drawPie({ ctx, s, palette, c, area, points, R }: Plot, donut: boolean): void {
  const l = 0.032 * R;
  const { stacked, r, cx, cy } = pieLayout(area, sectionState.portrait);
  const sweep = easeOutCubic(progress(c, 0.1, 1.3));
  for (const slice of chartSlices(points, sweep)) {
    ctx.beginPath();
    if (donut) {
      ctx.arc(cx, cy, r, slice.from, slice.to);
      ctx.arc(cx, cy, 0.6 * r, slice.to, slice.from, true);
    } else {
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, r, slice.from, slice.to);
    }
    ctx.closePath();
    setColour(ctx, points[slice.index], slice.index, palette);
    ctx.fill();
  }
  const shares = chartShares(points);
  if (donut && s.chart.showValues) {
    const values = points.map((p) => Math.max(0, p.value));
    const total = values.reduce((a, b) => a + b, 0) || 1;
    const top = values.indexOf(Math.max(...values));
    ctx.textAlign = "center";
    ctx.font = sectionFont(700, 0.42 * r, s.font);
    ctx.fillStyle = palette.text;
    ctx.fillText(`${Math.round((100 * values[top] * sweep) / total)}%`, cx, cy - 0.08 * r);
    ctx.font = sectionFont(700, 0.16 * r, s.font);
    ctx.fillStyle = palette.dim;
    ctx.fillText(points[top].label, cx, cy + 0.28 * r);
  }
  const pitch = stacked ? 1.9 * l : Math.min(1.9 * l, area.h / points.length);
  const lx = stacked ? area.x + 0.18 * area.w : cx + 1.5 * r;
  const ly = stacked ? cy + r + 2 * l : cy - (pitch * (points.length - 1)) / 2;
  ctx.textAlign = "left";
  ctx.font = sectionFont(600, l, s.font);
  points.forEach((p, i) => {
    const q = easeOutCubic(progress(c, 0.3 + 0.12 * i, 0.5));
    if (!(q > 0)) return;
    const y = ly + pitch * i;
    ctx.save();
    mulAlpha(ctx, q);
    roundRectPath(ctx, lx, y - 0.45 * l, 0.9 * l, 0.9 * l, 0.2 * l);
    setColour(ctx, p, i, palette);
    ctx.fill();
    ctx.fillStyle = palette.text;
    ctx.fillText(s.chart.showValues ? `${p.label}  ${shares[i]}%` : p.label, lx + 1.4 * l, y);
    ctx.restore();
  });
}
