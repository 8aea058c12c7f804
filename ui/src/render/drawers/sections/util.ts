// Small helpers every section kind uses: numbers, colours, fields and canvas values kept valid.
import { withAlpha } from "../../../base/alpha";
import { hexToRgb } from "../../../base/color";
import type { ChartPoint } from "../../../model/elements/section";
import { chartColours } from "../../../model/sectionLooks";
import { fontSpec } from "../../text/font";
import type { Ctx2D } from "../../types";

/** The faces feature cards and bento tiles write their emoji with. */
export const EMOJI_FAMILIES = '"Segoe UI Emoji", "Apple Color Emoji", sans-serif';

/** The colours one card draws with. */
export interface SectionPalette {
  key: string;
  bg: string;
  text: string;
  dim: string;
  accent: string;
  card: string;
}

export type Align = "left" | "center" | "right";

/** x limited to [0, 1], NaN as 0: the canvas ignores an alpha it cannot use and keeps the old one. */
export function unit(x: number): number {
  return x > 0 ? (x < 1 ? x : 1) : 0;
}

/** Multiplies the context's global alpha, always leaving a value the canvas takes. */
export function mulAlpha(ctx: Ctx2D, f: number): void {
  ctx.globalAlpha = unit(ctx.globalAlpha * f);
}

/** The colour at an alpha limited to [0, 1]. */
export function rgba(colour: string, alpha: number): string {
  return withAlpha(colour, unit(alpha));
}

/** Font text with the weight held to 1–1000 and the size to 0 or more, which the canvas accepts. */
export function sectionFont(weight: number, sizePx: number, fontKey: string): string {
  const w = Number.isFinite(weight) ? Math.min(1000, Math.max(1, weight)) : 400;
  const s = Number.isFinite(sizePx) && sizePx > 0 ? sizePx : 0;
  return fontSpec(w, s, fontKey);
}

/** The fractional part, in [0, 1) for negative values too. */
export function fract(x: number): number {
  return x - Math.floor(x);
}

/** x mod m in [0, m) for negative x too. */
export function mod(x: number, m: number): number {
  return x - m * Math.floor(x / m);
}

/** Noise in [0, 1): the fractional part of a scaled sine. */
export function hashB(x: number): number {
  return fract(Math.sin(127.1 * x + 311.7) * 43758.5453);
}

export function formatNumber(value: number, decimals: number): string {
  const d = Math.min(4, Math.max(0, Math.round(Number.isFinite(decimals) ? decimals : 0)));
  const fixed = (Number.isFinite(value) ? value : 0).toFixed(d);
  const [whole, frac] = fixed.split(".");
  const sign = whole.startsWith("-") ? "-" : "";
  const digits = sign ? whole.slice(1) : whole;
  const grouped = digits.replace(/\B(?=(\d{3})+(?!\d))/g, ",");
  return sign + grouped + (frac ? "." + frac : "");
}

export interface ParsedNumber {
  prefix: string;
  value: number;
  suffix: string;
  decimals: number;
}

const NUMBER = /-?\d[\d,]*(?:\.\d+)?/;

/** Splits "$1.2M" into prefix "$", value 1.2, suffix "M" and one decimal. */
export function parseNumberText(text: string): ParsedNumber {
  const t = text.trim();
  const m = NUMBER.exec(t);
  if (!m) return { prefix: "", value: 0, suffix: t, decimals: 0 };
  const number = m[0].replace(/,/g, "");
  const point = number.indexOf(".");
  return {
    prefix: t.slice(0, m.index),
    value: Number(number),
    suffix: t.slice(m.index + m[0].length),
    decimals: point < 0 ? 0 : Math.min(3, number.length - point - 1),
  };
}

const HEX6 = /^#[0-9a-f]{6}$/i;

/** Luminance 0–255 of a "#rrggbb" colour; null for any other form. */
export function luminance(colour: string): number | null {
  if (!HEX6.test(colour)) return null;
  const [r, g, b] = hexToRgb(colour)!;
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** Dark ink on a light colour, white on a dark one; dark ink for anything not "#rrggbb". */
export function contrastColour(colour: string): string {
  const l = luminance(colour);
  return l === null || l > 150 ? "#141414" : "#ffffff";
}

/** A palette whose text is dark: a card on a light background. */
export function isLightPalette(palette: SectionPalette): boolean {
  return contrastColour(palette.text) === "#ffffff";
}

export function mixColour(a: string, b: string, f: number): string {
  if (!HEX6.test(a) || !HEX6.test(b)) return a;
  const [x, y] = [hexToRgb(a)!, hexToRgb(b)!];
  return (
    "#" +
    x
      .map((c, i) =>
        Math.round(c + (y[i] - c) * f)
          .toString(16)
          .padStart(2, "0"),
      )
      .join("")
  );
}

export function seriesColour(point: ChartPoint, index: number, palette: SectionPalette): string {
  if (point.color) return point.color;
  return index === 0 ? palette.accent : chartColours[mod(index, chartColours.length)];
}

export function splitFields(line: string): string[] {
  return line.split("|").map((f) => f.trim());
}

/** Where aligned headings are anchored across a frame W wide. */
export function anchorX(W: number, align: string): number {
  return align === "left" ? 0.1 * W : align === "right" ? 0.9 * W : W / 2;
}

/** Letter spacing in em, only where the canvas has it. */
export function setTracking(ctx: Ctx2D, em: number): void {
  if (!("letterSpacing" in ctx)) return;
  const v = Number.isFinite(em) ? em : 0;
  (ctx as CanvasRenderingContext2D).letterSpacing = `${v.toFixed(3)}em`;
}

/** The left edge of something `width` wide anchored at x. */
export function alignedLeft(x: number, width: number, align: string): number {
  return align === "center" ? x - width / 2 : align === "right" ? x - width : x;
}
