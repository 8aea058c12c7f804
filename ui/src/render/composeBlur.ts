// Privacy blurs: a region of the picture drawn blurred with a feathered edge, and the picture with
// every region in force blurred, for the layers that would otherwise show it raw elsewhere.
import { clamp01 } from "../base/math";
import type { BlurRegion } from "../model/elements/blur";
import type { RenderEnv } from "./env";
import { blurFilter, workCanvas } from "./filterLayer";
import { roundRectPath } from "./text/path";
import type { Ctx2D, PictureSource, Rect } from "./types";

const FADE_S = 0.12;
/** Blurs wider than this run on a copy reduced so that the radius there is this. */
const WORK_RADIUS_PX = 6;
const MIN_WORK_SCALE = 1 / 16;
/** What covers a region when no work canvas can be had: opaque, so nothing of it shows. */
const COVER = "#808080";

/** A privacy blur's weight at t: 0 outside (start, end), fading in and out over 0.12 s. */
export function blurFade(start: number, end: number, t: number): number {
  if (!(t > start && t < end)) return 0;
  return Math.min(clamp01((t - start) / FADE_S), clamp01((end - t) / FADE_S));
}

/** A region in force: its rectangle as fractions of the picture (width and height ≥ 0) and its opacity. */
export interface ActiveBlur {
  x: number;
  y: number;
  w: number;
  h: number;
  strength: number;
  feather: number;
  alpha: number;
}

/** The regions in force at t in list order; one stored with a negative width or height is the same rectangle. */
export function blursInForce(blurs: readonly BlurRegion[], t: number): ActiveBlur[] {
  const out: ActiveBlur[] = [];
  for (const b of blurs) {
    const a = blurFade(b.start, b.end, t);
    if (!(a > 0)) continue;
    out.push({
      x: Math.min(b.x, b.x + b.w),
      y: Math.min(b.y, b.y + b.h),
      w: Math.abs(b.w),
      h: Math.abs(b.h),
      strength: b.strength,
      feather: b.feather || 0,
      alpha: Math.min(1, 1.4 * a),
    });
  }
  return out;
}

/** The blur a region gets where k canvas pixels show one picture pixel. */
export const regionBlurPx = (strength: number, k: number): number => Math.max(4, 28 * strength * k);

export interface BlurLimits {
  /** The picture's own rectangle in the source: nothing outside it is read, its edge is repeated instead. */
  picture?: Rect;
  /** The part of ctx that shows (the card), in ctx's coordinates: only that and the blur's margin is worked on. */
  visible?: Rect;
}

function intersect(a: Rect, b: Rect): Rect | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const w = Math.min(a.x + a.w, b.x + b.w) - x;
  const h = Math.min(a.y + a.h, b.y + b.h) - y;
  return w > 0 && h > 0 ? { x, y, w, h } : null;
}

const grown = (r: Rect, by: number): Rect => ({ x: r.x - by, y: r.y - by, w: r.w + 2 * by, h: r.h + 2 * by });

/** The canvas's area in ctx's current coordinates (the bounding box when the transform turns it). */
function canvasArea(ctx: Ctx2D): Rect | null {
  const { a, b, c, d, e, f } = ctx.getTransform();
  const det = a * d - b * c;
  if (!(Math.abs(det) > 1e-12)) return null;
  const { width, height } = ctx.canvas;
  const xs: number[] = [];
  const ys: number[] = [];
  for (const [X, Y] of [
    [0, 0],
    [width, 0],
    [0, height],
    [width, height],
  ]) {
    xs.push((d * (X - e) - c * (Y - f)) / det);
    ys.push((a * (Y - f) - b * (X - e)) / det);
  }
  const [x0, y0] = [Math.min(...xs), Math.min(...ys)];
  return { x: x0, y: y0, w: Math.max(...xs) - x0, h: Math.max(...ys) - y0 };
}

/**
 * Draws the source rectangle s into d on g, reading nothing outside the picture's rectangle p:
 * where s reaches past it, p's edge rows and columns are stretched over the rest.
 */
function drawClamped(g: Ctx2D, source: CanvasImageSource, p: Rect, s: Rect, d: Rect): boolean {
  const [x0, x1] = [Math.max(s.x, p.x), Math.min(s.x + s.w, p.x + p.w)];
  const [y0, y1] = [Math.max(s.y, p.y), Math.min(s.y + s.h, p.y + p.h)];
  if (!(x1 > x0 && y1 > y0)) return false;
  const X = (u: number) => d.x + ((u - s.x) / s.w) * d.w;
  const Y = (v: number) => d.y + ((v - s.y) / s.h) * d.h;
  // Each span: where it lies in s, and which part of the picture fills it.
  const spans = (lo: number, hi: number, a: number, b: number) =>
    [
      [lo, a, a, Math.min(1, b - a)],
      [a, b, a, b - a],
      [b, hi, Math.max(a, b - 1), Math.min(1, b - a)],
    ].filter(([from, to]) => to > from);
  for (const [cx0, cx1, px, pw] of spans(s.x, s.x + s.w, x0, x1))
    for (const [cy0, cy1, py, ph] of spans(s.y, s.y + s.h, y0, y1))
      g.drawImage(source, px, py, pw, ph, X(cx0), Y(cy0), X(cx1) - X(cx0), Y(cy1) - Y(cy0));
  return true;
}

/** Covers the region opaque (at the layer's alpha) when it cannot be blurred: nothing of it may show. */
function cover(ctx: Ctx2D, region: Rect, radius: number, visible: Rect | undefined, alpha: number): false {
  ctx.save();
  if (visible) {
    ctx.beginPath();
    ctx.rect(visible.x, visible.y, visible.w, visible.h);
    ctx.clip();
  }
  ctx.globalAlpha *= Math.min(1, alpha);
  ctx.filter = "none";
  ctx.fillStyle = COVER;
  roundRectPath(ctx, region.x, region.y, region.w, region.h, radius);
  ctx.fill();
  ctx.restore();
  return false;
}

/**
 * Draws the source rectangle (sx, sy, sw, sh) blurred by `blur` pixels into (dx, dy, dw, dh), its
 * corners rounded by `corner` (a share of half the shorter side). The region itself is covered
 * fully; `feather` (a share of 0.3 × the shorter side) softens the edge outwards. Only what
 * shows of ctx (`limits.visible` and the canvas) is blurred, on a copy reduced for wide blurs.
 * False when no work canvas could be had: the region is then covered opaque.
 */
export function drawBlurRegion(
  ctx: Ctx2D,
  source: CanvasImageSource,
  sx: number,
  sy: number,
  sw: number,
  sh: number,
  dx: number,
  dy: number,
  dw: number,
  dh: number,
  blur: number,
  corner: number,
  feather: number,
  alpha: number,
  limits: BlurLimits,
  env: RenderEnv,
): boolean {
  if (!(dw >= 2 && dh >= 2 && sw > 0 && sh > 0 && alpha > 0)) return true;
  const side = Math.min(dw, dh);
  const radius = Math.max(0, corner) * side * 0.5;
  const b = Number.isFinite(blur) && blur > 0.5 ? blur : 0.5;
  const q = Math.min(1, Math.max(MIN_WORK_SCALE, WORK_RADIUS_PX / b));
  const f = Math.max(0, feather) * side * 0.3;
  const sigma = f > 0.5 ? f / 2 : 0;
  // The mask reaches this far past the region before it starts to fade, so the region's own
  // pixels are all covered, whatever the reduced copy's grain, the edge's antialiasing and the
  // 1.5 source pixels by which high-quality smoothing spreads a magnified source.
  const bleed = 1.5 * Math.max(dw / sw, dh / sh);
  const reachIn = (sigma > 0 ? 3 * sigma + 2 / q : 1) + bleed;
  const D = { x: dx, y: dy, w: dw, h: dh };
  const masked = grown(D, reachIn);
  const area = canvasArea(ctx);
  let shown = area && intersect(grown(masked, 3 * sigma + 1 / q), area);
  if (shown && limits.visible) shown = intersect(shown, limits.visible);
  if (!shown) return true;

  // Real neighbouring pixels round what shows, so the blur darkens no edge.
  const A = grown(shown, Math.ceil(3 * b + 2));
  const [ww, wh] = [Math.max(1, Math.ceil(A.w * q)), Math.max(1, Math.ceil(A.h * q))];
  const work = workCanvas(env, "compose.blur", ww, wh);
  if (!work) return cover(ctx, masked, radius + reachIn, limits.visible, alpha);
  const [kx, ky] = [sw / dw, sh / dh];
  const s = { x: sx + (A.x - dx) * kx, y: sy + (A.y - dy) * ky, w: A.w * kx, h: A.h * ky };
  const into = { x: 0, y: 0, w: A.w * q, h: A.h * q };
  const p = limits.picture;
  const inside = !p || (s.x >= p.x && s.y >= p.y && s.x + s.w <= p.x + p.w && s.y + s.h <= p.y + p.h);

  const g = work.ctx;
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
  g.globalCompositeOperation = "source-over";
  g.shadowColor = "transparent";
  g.filter = "none";
  g.clearRect(0, 0, ww, wh);
  // The filter's own layer is as big as the clip: keep it to the part in use.
  g.beginPath();
  g.rect(0, 0, ww, wh);
  g.clip();
  g.imageSmoothingEnabled = true;
  // Averaging, not sampling, when reducing: a fine pattern must not alias through the blur.
  g.imageSmoothingQuality = "high";
  let drawn = true;
  if (inside) {
    g.filter = blurFilter(b * q);
    g.drawImage(source, s.x, s.y, s.w, s.h, into.x, into.y, into.w, into.h);
  } else {
    const copy = workCanvas(env, "compose.blurCopy", ww, wh);
    if (copy) {
      const c = copy.ctx;
      c.save();
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.globalAlpha = 1;
      c.globalCompositeOperation = "source-over";
      c.filter = "none";
      c.clearRect(0, 0, ww, wh);
      c.imageSmoothingEnabled = true;
      c.imageSmoothingQuality = "high";
      drawn = drawClamped(c, source, p, s, into);
      c.restore();
      g.filter = blurFilter(b * q);
      if (drawn) g.drawImage(copy.canvas, 0, 0, ww, wh, 0, 0, ww, wh);
    } else drawn = false;
  }
  g.filter = "none";
  if (drawn && sigma > 0) {
    g.globalCompositeOperation = "destination-in";
    if (sigma * q > 0.05) g.filter = blurFilter(sigma * q);
    g.fillStyle = "#fff";
    const m = { x: (masked.x - A.x) * q, y: (masked.y - A.y) * q, w: masked.w * q, h: masked.h * q };
    roundRectPath(g, m.x, m.y, m.w, m.h, (radius + reachIn) * q);
    g.fill();
  }
  g.restore();
  if (!drawn) return cover(ctx, masked, radius + reachIn, limits.visible, alpha);

  ctx.save();
  if (sigma === 0) {
    roundRectPath(ctx, masked.x, masked.y, masked.w, masked.h, radius + reachIn);
    ctx.clip();
  }
  ctx.globalAlpha *= Math.min(1, alpha);
  ctx.globalCompositeOperation = "source-over";
  ctx.filter = "none";
  ctx.shadowColor = "transparent";
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "medium";
  ctx.drawImage(work.canvas, 0, 0, ww, wh, A.x, A.y, ww / q, wh / q);
  ctx.restore();
  return true;
}

/**
 * The picture with every region in force blurred as the card shows it (k canvas pixels per
 * picture pixel), at the picture's own size: what the layers that show the picture elsewhere
 * (the backdrop, region copies, the screen behind, pop-outs, motion-blur copies) read while a
 * blur is in force. `ok` is false when a region had to be covered opaque or no canvas for the
 * copy could be had; the picture is null then, and when the picture has no pixels to copy.
 */
export function privatePicture(
  picture: PictureSource,
  blurs: readonly ActiveBlur[],
  k: number,
  env: RenderEnv,
): { picture: PictureSource | null; ok: boolean } {
  const [pw, ph] = [picture.width, picture.height];
  const [cw, ch] = [Math.ceil(pw), Math.ceil(ph)];
  if (!(cw >= 1 && ch >= 1)) return { picture: null, ok: true };
  const work = env.scratch("compose.private", cw, ch);
  if (!work) return { picture: null, ok: false };
  const [ox, oy] = [picture.srcX ?? 0, picture.srcY ?? 0];
  const g = work.ctx;
  g.save();
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
  g.globalCompositeOperation = "source-over";
  g.filter = "none";
  // The canvas only grows: what a larger picture left beyond this one must not be read back.
  const { width: fullW, height: fullH } = work.canvas;
  g.clearRect(0, 0, fullW, fullH);
  g.imageSmoothingEnabled = false;
  g.drawImage(picture.source, ox, oy, pw, ph, 0, 0, pw, ph);
  g.restore();
  const scale = Number.isFinite(k) && k > 0 ? k : 1;
  let ok = true;
  for (const r of blurs) {
    const [rx, ry, rw, rh] = [r.x * pw, r.y * ph, r.w * pw, r.h * ph];
    ok =
      drawBlurRegion(
        g,
        picture.source,
        ox + rx,
        oy + ry,
        rw,
        rh,
        rx,
        ry,
        rw,
        rh,
        regionBlurPx(r.strength, scale) / scale,
        0,
        r.feather,
        r.alpha,
        { picture: { x: ox, y: oy, w: pw, h: ph }, visible: { x: 0, y: 0, w: pw, h: ph } },
        env,
      ) && ok;
  }
  return { picture: { source: work.canvas, width: pw, height: ph, srcX: 0, srcY: 0 }, ok };
}
