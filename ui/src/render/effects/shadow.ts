// Soft shadows from cached blurred pictures (a CSS blur per frame would cost far more than a
// drawImage), the disc shadow of round badges and the bevel every plate ends with.
import { isHexColor } from "../../base/color";
import type { RenderEnv } from "../env";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import { onWholePixels } from "./picture";

export const SHADOW_CACHE = "effects.softShadow";
/** Most pictures the shadow cache holds. */
export const SHADOW_MAX_ENTRIES = 48;
/** Most pixels the shadow cache holds together (64 MB of RGBA). */
export const SHADOW_MAX_PIXELS = 16 * 1024 * 1024;

export interface ShadowPicture {
  canvas: CanvasImageSource & { width: number; height: number };
  /** Padding round the rectangle on the picture, in the picture's own pixels. */
  pad: number;
  /** The picture's pixels per rectangle pixel (below 1 for rectangles bigger than the canvas). */
  scale: number;
  /** Size of the rectangle on the picture, in the picture's own pixels. */
  w: number;
  h: number;
}

const pixelsOf = (p: ShadowPicture) => p.canvas.width * p.canvas.height;

function remember(cache: Map<string, ShadowPicture>, key: string, picture: ShadowPicture): void {
  cache.set(key, picture);
  let total = 0;
  for (const p of cache.values()) total += pixelsOf(p);
  // Oldest first: a shadow in use is moved to the end on every hit, so a still region keeps its own.
  for (const [k, p] of cache) {
    if (cache.size <= SHADOW_MAX_ENTRIES && total <= SHADOW_MAX_PIXELS) break;
    if (k === key) continue;
    cache.delete(k);
    total -= pixelsOf(p);
  }
}

function shadowPicture(
  env: RenderEnv,
  w: number,
  h: number,
  radius: number,
  blur: number,
  colour: string,
  limit: { width: number; height: number },
) {
  const pad = Math.ceil(2.5 * blur);
  // A rectangle bigger than the canvas (a region zoomed far in) gets a picture no bigger than the
  // canvas: the blur hides the lower resolution and the cache stays in its budget.
  const scale = Math.min(1, limit.width / (w + 2 * pad), limit.height / (h + 2 * pad));
  const q = Math.max(1 / 64, Math.floor(scale * 64) / 64);
  const cache = env.cache<ShadowPicture>(SHADOW_CACHE);
  const key = `${w}x${h} r${radius} b${blur} ${colour} q${q}`;
  const known = cache.get(key);
  if (known) {
    cache.delete(key);
    cache.set(key, known);
    return known;
  }
  const [pw, ph, pp] = [Math.ceil(w * q), Math.ceil(h * q), Math.ceil(pad * q)];
  const g = env.canvas(pw + 2 * pp, ph + 2 * pp);
  if (!g) return null;
  g.filter = `blur(${blur * q}px)`;
  g.fillStyle = colour;
  roundRectPath(g, pp, pp, pw, ph, radius * q);
  g.fill();
  g.filter = "none";
  const picture: ShadowPicture = { canvas: g.canvas as ShadowPicture["canvas"], pad: pp, scale: q, w: pw, h: ph };
  remember(cache, key, picture);
  return picture;
}

/**
 * A blurred rounded-rectangle shadow under `rect`, dropped by 0.014 m × drop, at alpha × 0.6 ×
 * strength. On whole pixels a rectangle big enough is drawn in nine slices of one picture per
 * radius and blur; otherwise sizes are rounded to 16 pixels so a growing rectangle reuses pictures.
 */
export function softShadow(
  ctx: Ctx2D,
  env: RenderEnv,
  rect: Rect,
  radius: number,
  strength: number,
  m: number,
  spread = 1,
  drop = 1,
  colour = "#000000",
): void {
  if (!(strength > 0.01) || !(rect.w >= 2) || !(rect.h >= 2)) return;
  const blur = Math.max(2, Math.round(m * 0.024 * spread));
  const fill = isHexColor(colour) ? colour : "#000000";
  const dy = m * 0.014 * drop;
  ctx.save();
  ctx.globalAlpha *= 0.6 * strength;
  if (!(onWholePixels(ctx) && slicedShadow(ctx, env, rect, dy, radius, blur, fill))) {
    const w = Math.max(16, Math.round(rect.w / 16) * 16);
    const h = Math.max(16, Math.round(rect.h / 16) * 16);
    const r = Math.round(Math.max(0, Math.min(radius, w / 2, h / 2)) * 10) / 10;
    const picture = shadowPicture(env, w, h, r, blur, fill, ctx.canvas);
    if (picture) {
      const sx = rect.w / picture.w;
      const sy = rect.h / picture.h;
      ctx.drawImage(
        picture.canvas,
        rect.x - picture.pad * sx,
        rect.y - picture.pad * sy + dy,
        picture.canvas.width * sx,
        picture.canvas.height * sy,
      );
    }
  }
  ctx.restore();
}

/**
 * The shadow of `rect` moved down by dy, on whole pixels, from the picture of a square just over
 * twice as wide as the blur and the corner's radius reach: its corners copied as they are, its
 * edges' middle row or column stretched along them and its middle pixel over the middle, which
 * a rectangle at least that big shows alike. A scaled picture would resample every pixel. False
 * when the rectangle is smaller than that.
 */
function slicedShadow(ctx: Ctx2D, env: RenderEnv, rect: Rect, dy: number, radius: number, blur: number, colour: string): boolean {
  const r = Math.round(Math.max(0, radius) * 10) / 10;
  // How far in from a side a corner still shapes the shadow (the blur reaches 3σ).
  const reach = Math.ceil(r + 3 * blur) + 1;
  const [x0, x1] = [Math.round(rect.x), Math.round(rect.x + rect.w)];
  const [y0, y1] = [Math.round(rect.y + dy), Math.round(rect.y + rect.h + dy)];
  if (!(x1 - x0 >= 2 * reach && y1 - y0 >= 2 * reach)) return false;
  const side = 2 * reach + 2;
  const picture = shadowPicture(env, side, side, r, blur, colour, { width: Infinity, height: Infinity });
  if (!picture) return false;
  const [pad, S] = [picture.pad, picture.canvas.width];
  const edge = pad + reach;
  // Per axis: from, to on the picture, then on the canvas.
  const cuts = (a0: number, a1: number): [number, number, number, number][] => [
    [0, edge, a0 - pad, a0 + reach],
    [edge, edge + 1, a0 + reach, a1 - reach],
    [S - edge, S, a1 - reach, a1 + pad],
  ];
  ctx.imageSmoothingEnabled = false;
  for (const [sx0, sx1, dx0, dx1] of cuts(x0, x1))
    for (const [sy0, sy1, dy0, dy1] of cuts(y0, y1))
      if (dx1 > dx0 && dy1 > dy0) ctx.drawImage(picture.canvas, sx0, sy0, sx1 - sx0, sy1 - sy0, dx0, dy0, dx1 - dx0, dy1 - dy0);
  return true;
}

/** A round badge's shadow: a radial fall-off just below the disc. */
export function discShadow(ctx: Ctx2D, x: number, y: number, r: number, k: number): void {
  if (!(r > 0) || !(k > 0)) return;
  const cy = y + 0.08 * r;
  const gradient = ctx.createRadialGradient(x, cy, Math.max(0, r - 0.14 * r), x, cy, r + 0.35 * r);
  gradient.addColorStop(0, `rgba(0,0,0,${0.45 * k})`);
  gradient.addColorStop(1, "rgba(0,0,0,0)");
  ctx.save();
  ctx.fillStyle = gradient;
  ctx.beginPath();
  ctx.arc(x, cy, 1.35 * r, 0, 2 * Math.PI);
  ctx.fill();
  ctx.restore();
}

/** A light edge just inside and a dark one just outside `path` (which begins a path inset by its argument). */
export function bevelEdge(ctx: Ctx2D, path: (inset: number) => void): void {
  ctx.save();
  ctx.lineWidth = 1;
  path(0.5);
  ctx.strokeStyle = "rgba(255,255,255,0.28)";
  ctx.stroke();
  path(-0.5);
  ctx.strokeStyle = "rgba(0,0,0,0.22)";
  ctx.stroke();
  ctx.restore();
}

/** The inset path of a rounded rectangle, for `bevelEdge`. */
export const roundRectInset =
  (ctx: Ctx2D, r: Rect, radius: number) =>
  (inset: number): void =>
    roundRectPath(ctx, r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset, radius - inset);
