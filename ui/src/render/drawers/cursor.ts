// The pointer looks and the one function that draws a pointer: the compositor's pointer, the
// shadow and echo copies of the cursor effects and the panel's tiles all go through drawCursor.
import type { CursorStyleKey } from "../../model/style";
import type { Ctx2D } from "../types";

export interface CursorStyleEntry {
  key: CursorStyleKey;
  label: string;
  /** Default colours; absent for the picture and the hidden pointer. */
  fill?: string;
  outline?: string;
}

export const cursorStyleCatalogue: readonly CursorStyleEntry[] = [
  { key: "arrow", label: "Arrow", fill: "#fff", outline: "rgba(0,0,0,0.85)" },
  { key: "arrow-dark", label: "Dark", fill: "#111", outline: "rgba(255,255,255,0.9)" },
  { key: "mac", label: "Mac", fill: "#fff", outline: "rgba(0,0,0,0.9)" },
  { key: "solar", label: "Solar", fill: "#fff", outline: "rgba(0,0,0,0.85)" },
  { key: "pointer", label: "Pointer", fill: "#fff", outline: "rgba(0,0,0,0.85)" },
  { key: "hand", label: "Hand", fill: "#fff", outline: "rgba(0,0,0,0.85)" },
  { key: "custom", label: "Custom" },
  { key: "none", label: "Hidden" },
];

/** Colours replacing a style's defaults; each absent when its style field is the empty string. */
export interface CursorPaint {
  fill?: string;
  outline?: string;
}

export interface CursorImage {
  source: CanvasImageSource;
  /** Natural size in pixels. */
  width: number;
  height: number;
  /** The hotspot as fractions of the width and height. */
  hotX: number;
  hotY: number;
}

/** The style's two colour fields as a paint: the empty string (or a non-text) keeps the default. */
export function cursorPaintOf(fill: unknown, outline: unknown): CursorPaint {
  const paint: CursorPaint = {};
  if (typeof fill === "string" && fill !== "") paint.fill = fill;
  if (typeof outline === "string" && outline !== "") paint.outline = outline;
  return paint;
}

type Point = readonly [number, number];

const ARROW: readonly Point[] = [
  [0, 0],
  [0, 17.5],
  [4.4, 13.6],
  [7.2, 20.1],
  [10.6, 18.7],
  [7.8, 12.4],
  [13.6, 12.0],
];

const MAC: readonly Point[] = [
  [1, 1],
  [1, 16.4],
  [5.1, 12.6],
  [7.9, 18.9],
  [10.9, 17.6],
  [8.2, 11.5],
  [13.2, 11.1],
];

// Rounded arrowhead with a short tail to the lower right; tip (4.15, 4.15) in a 24-unit box.
const SOLAR: readonly Point[] = [
  [4.15, 4.15],
  [19.6, 10.5],
  [13.9, 12.5],
  [17.4, 16.0],
  [16.0, 17.4],
  [12.5, 13.9],
  [10.5, 19.6],
];

// The dart before its mirror: tip at the upper right, wings near the left edge and the bottom
// centre, the inner corner between them (266-unit box).
const DART: readonly Point[] = [
  [258.5, 3.8],
  [142, 256],
  [118, 148],
  [10, 124],
];

function polygonPath(ctx: Ctx2D, points: readonly Point[]): void {
  ctx.beginPath();
  ctx.moveTo(points[0][0], points[0][1]);
  for (let i = 1; i < points.length; i++) ctx.lineTo(points[i][0], points[i][1]);
  ctx.closePath();
}

/**
 * A closed polygon with each corner rounded by up to `radius` (kept within half of each edge);
 * the first point is the tip, rounded only by `tipRadius` so that it stays on the hotspot.
 */
function roundedPolygonPath(ctx: Ctx2D, points: readonly Point[], radius: number, tipRadius: number): void {
  const n = points.length;
  const mid = (a: Point, b: Point): Point => [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  ctx.beginPath();
  const start = mid(points[n - 1], points[0]);
  ctx.moveTo(start[0], start[1]);
  for (let i = 0; i < n; i++) {
    const p = points[i];
    const next = points[(i + 1) % n];
    const m = mid(p, next);
    const prev = points[(i + n - 1) % n];
    const r = Math.min(
      i === 0 ? tipRadius : radius,
      Math.hypot(p[0] - prev[0], p[1] - prev[1]) / 2,
      Math.hypot(next[0] - p[0], next[1] - p[1]) / 2,
    );
    ctx.arcTo(p[0], p[1], m[0], m[1], r);
  }
  ctx.closePath();
}

// A pointing hand in a 26-unit box: the index finger raised (tip near (10.5, 4)), two shorter
// fingers to its right, the palm, and the thumb at the lower left.
function handPath(ctx: Ctx2D): void {
  ctx.beginPath();
  ctx.moveTo(8.6, 13.2);
  ctx.lineTo(8.6, 4.1);
  ctx.arc(10.5, 4.1, 1.9, Math.PI, 0);
  ctx.lineTo(12.4, 10.6);
  ctx.arc(14.1, 11.0, 1.7, Math.PI * 1.08, Math.PI * 1.92);
  ctx.arc(17.4, 12.0, 1.7, Math.PI * 1.08, Math.PI * 1.95);
  ctx.lineTo(19.1, 18.4);
  ctx.quadraticCurveTo(19.1, 22.2, 16.6, 24.2);
  ctx.lineTo(11.2, 24.2);
  ctx.quadraticCurveTo(9.4, 22.6, 7.6, 20.4);
  ctx.lineTo(4.6, 16.6);
  ctx.arc(5.9, 15.3, 1.8, Math.PI * 0.75, Math.PI * 1.75);
  ctx.lineTo(8.6, 17.0);
  ctx.closePath();
  // The knuckle lines between the fingers.
  ctx.moveTo(12.4, 13.6);
  ctx.lineTo(12.4, 11.4);
  ctx.moveTo(15.8, 14.0);
  ctx.lineTo(15.8, 12.2);
}

interface Glyph {
  path(ctx: Ctx2D): void;
  /** The path's scale and origin for a pointer of this size with its hotspot at (x, y). */
  place(ctx: Ctx2D, x: number, y: number, size: number, pressed: boolean): void;
  lineWidth: number;
  round: "joins" | "joins and caps" | "none";
  shadow: string;
  fill: string;
  outline: string;
}

const SHADOW = "rgba(0,0,0,0.45)";
const shrink = (pressed: boolean) => (pressed ? 0.88 : 1);

function arrowGlyph(points: readonly Point[], fill: string, outline: string, mac: boolean): Glyph {
  return {
    path: (ctx) => polygonPath(ctx, points),
    place: (ctx, x, y, size, pressed) => {
      const s = (shrink(pressed) * size) / 24;
      ctx.translate(x, y);
      ctx.scale(s, s);
    },
    lineWidth: mac ? 2.2 : 1.4,
    round: mac ? "joins and caps" : "none",
    shadow: SHADOW,
    fill,
    outline,
  };
}

const glyphs = new Map<string, Glyph>(
  Object.entries({
    arrow: arrowGlyph(ARROW, "#fff", "rgba(0,0,0,0.85)", false),
    "arrow-dark": arrowGlyph(ARROW, "#111", "rgba(255,255,255,0.9)", false),
    mac: arrowGlyph(MAC, "#fff", "rgba(0,0,0,0.9)", true),
    solar: {
      path: (ctx) => roundedPolygonPath(ctx, SOLAR, 1.2, 0.2),
      place: (ctx, x, y, size, pressed) => {
        const d = shrink(pressed) * size * 1.25;
        ctx.translate(x, y);
        ctx.scale(d / 24, d / 24);
        ctx.translate(-4.15, -4.15);
      },
      lineWidth: 1.5,
      round: "joins",
      shadow: SHADOW,
      fill: "#fff",
      outline: "rgba(0,0,0,0.85)",
    },
    pointer: {
      path: (ctx) => roundedPolygonPath(ctx, DART, 16, 2),
      place: (ctx, x, y, size, pressed) => {
        const d = (shrink(pressed) * size * 0.95) / 266;
        ctx.translate(x + 258.5 * d, y - 3.8 * d);
        ctx.scale(-d, d);
      },
      lineWidth: 18,
      round: "joins",
      shadow: SHADOW,
      fill: "#fff",
      outline: "rgba(0,0,0,0.85)",
    },
    hand: {
      path: handPath,
      place: (ctx, x, y, size, pressed) => {
        const d = (pressed ? 0.9 : 1) * size * 1.15;
        ctx.translate(x - 0.28 * d, y);
        ctx.scale(d / 26, d / 26);
      },
      lineWidth: 1.7,
      round: "joins and caps",
      shadow: "rgba(0,0,0,0.4)",
      fill: "#fff",
      outline: "rgba(0,0,0,0.85)",
    },
  }),
);

function drawGlyph(ctx: Ctx2D, glyph: Glyph, paint: CursorPaint, x: number, y: number, size: number, pressed: boolean): void {
  ctx.save();
  glyph.place(ctx, x, y, size, pressed);
  // Shadows are canvas pixels: the transform does not scale them.
  ctx.shadowColor = glyph.shadow;
  ctx.shadowBlur = 3;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = 1.5;
  glyph.path(ctx);
  ctx.fillStyle = paint.fill ?? glyph.fill;
  ctx.fill();
  ctx.shadowColor = "rgba(0,0,0,0)";
  ctx.lineWidth = glyph.lineWidth;
  if (glyph.round !== "none") ctx.lineJoin = "round";
  if (glyph.round === "joins and caps") ctx.lineCap = "round";
  ctx.strokeStyle = paint.outline ?? glyph.outline;
  ctx.stroke();
  ctx.restore();
}

function drawPicture(ctx: Ctx2D, image: CursorImage, x: number, y: number, size: number, pressed: boolean): void {
  const b = ((pressed ? 0.9 : 1) * size * 1.6) / Math.max(1, image.width);
  const w = image.width * b;
  const h = image.height * b;
  ctx.save();
  ctx.shadowColor = "rgba(0,0,0,0.35)";
  ctx.shadowBlur = size * 0.12;
  ctx.shadowOffsetX = 0;
  ctx.shadowOffsetY = size * 0.05;
  ctx.drawImage(image.source, x - w * image.hotX, y - h * image.hotY, w, h);
  ctx.restore();
}

/**
 * One pointer with its hotspot at canvas point (x, y); `size` is the nominal pointer size in
 * canvas pixels. "custom" without a picture is the default arrow; "none" and unknown keys draw
 * nothing.
 */
export function drawCursor(
  ctx: Ctx2D,
  styleKey: string,
  paint: CursorPaint | null,
  x: number,
  y: number,
  size: number,
  pressed: boolean,
  image: CursorImage | null,
): void {
  if (styleKey === "custom") {
    if (image) drawPicture(ctx, image, x, y, size, pressed);
    else drawGlyph(ctx, glyphs.get("arrow")!, {}, x, y, size, pressed);
    return;
  }
  const glyph = glyphs.get(styleKey);
  if (glyph) drawGlyph(ctx, glyph, paint ?? {}, x, y, size, pressed);
}
