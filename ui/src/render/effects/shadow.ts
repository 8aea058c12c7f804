// Soft shadows from cached blurred pictures (a CSS blur per frame would cost far more than a
// drawImage), the disc shadow of round badges and the bevel every plate ends with.
import { isHexColor } from "../../base/color";
import type { RenderEnv } from "../env";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";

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
 * strength. Sizes are rounded to 16 pixels so a growing rectangle reuses pictures.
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
  const w = Math.max(16, Math.round(rect.w / 16) * 16);
  const h = Math.max(16, Math.round(rect.h / 16) * 16);
  const r = Math.round(Math.max(0, Math.min(radius, w / 2, h / 2)) * 10) / 10;
  const picture = shadowPicture(env, w, h, r, blur, isHexColor(colour) ? colour : "#000000", ctx.canvas);
  if (!picture) return;
  const sx = rect.w / picture.w;
  const sy = rect.h / picture.h;
  ctx.save();
  ctx.globalAlpha *= 0.6 * strength;
  ctx.drawImage(
    picture.canvas,
    rect.x - picture.pad * sx,
    rect.y - picture.pad * sy + m * 0.014 * drop,
    picture.canvas.width * sx,
    picture.canvas.height * sy,
  );
  ctx.restore();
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
