// Blurred drawing through layers of their own. Chromium's software canvas runs every filtered draw
// through a layer as big as the clip, so a blurred word on a 1080p frame costs as much as blurring
// the whole frame, once per fill, stroke and glow pass; and it blurs wide shadows at full
// resolution. Here what one blur covers goes into a layer bounded by it plus three radii and its
// shadows, that layer is blurred once, at a lower resolution when the radius is wide (a wide blur
// has no detail to lose), and the result is laid onto the frame.
import { deviceBounds } from "./deviceBox";
import type { RenderEnv } from "./env";
import type { ShadowPainter } from "./text/glow";
import type { Ctx2D, Rect } from "./types";

/** Above this radius a layer is blurred at reduced resolution, keeping the radius there at this. */
const FULL_RES_RADIUS = 6;
/** The least share of full resolution a layer is blurred at. */
const MIN_SCALE = 1 / 16;
/**
 * The canvas's own shadow costs about its area times its radius; a painted one a fixed cost for
 * its layers plus its area. Below this area × radius (pixels² × pixels) the canvas's is cheaper.
 */
const SOFT_SHADOW_MIN_WORK = 8e6;

/** The filter text for a blur of r pixels. */
export const blurFilter = (r: number): string => `blur(${r.toFixed(1)}px)`;

/** The Gaussian radius the canvas gives a shadow of this shadowBlur. */
export const shadowSigma = (blur: number): number => blur / 2;

function deviceBox(ctx: Ctx2D, r: Rect, grow: number): Rect {
  const d = deviceBounds(ctx, r);
  const { width, height } = ctx.canvas;
  // What lies just off the canvas still blurs into it.
  const x0 = Math.max(-grow, Math.floor(d.x - grow));
  const y0 = Math.max(-grow, Math.floor(d.y - grow));
  const x1 = Math.min(width + grow, Math.ceil(d.x + d.w + grow));
  const y1 = Math.min(height + grow, Math.ceil(d.y + d.h + grow));
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

// Drawing a canvas snapshots all of it, and work canvases only grow: one per size class keeps a
// small layer from paying for the largest one ever used.
const sizeClass = (n: number) => 2 ** Math.max(5, Math.ceil(Math.log2(Math.max(1, n))));
export function workCanvas(env: RenderEnv, name: string, w: number, h: number) {
  const [cw, ch] = [sizeClass(w), sizeClass(h)];
  return env.scratch(`${name}:${cw}x${ch}`, cw, ch);
}

/**
 * The canvas kept under `key` in the cache `name`, drawn by `draw` the first time the key is
 * asked for; the oldest goes once `limit` are kept. Null (kept too) when no canvas can be had.
 * The key must name every input of the drawing.
 */
export function keptCanvas(
  env: RenderEnv,
  name: string,
  key: string,
  w: number,
  h: number,
  limit: number,
  draw: (c: Ctx2D) => void,
): Ctx2D | null {
  const kept = env.cache<Ctx2D | null>(name);
  let c = kept.get(key);
  if (c === undefined) {
    c = env.canvas(w, h);
    if (c) draw(c);
    if (kept.size >= limit) kept.delete(kept.keys().next().value!);
    kept.set(key, c);
  }
  return c;
}

interface Blurred {
  canvas: CanvasImageSource;
  ctx: Ctx2D;
  /** Where the layer lands, in the frame's device pixels. */
  box: Rect;
  scale: number;
}

/**
 * Draws `draw` (in ctx's coordinates, alpha and text settings) into the layer pair `names` and
 * blurs it there. With `scaled` the passes themselves are drawn at the reduced resolution, which
 * only passes without canvas shadows may be (shadows ignore the transform). Null when the blur
 * covers nothing on the canvas or no work canvas can be had.
 */
function blurredLayer(
  ctx: Ctx2D,
  env: RenderEnv,
  names: readonly [string, string],
  radius: number,
  bounds: Rect,
  reach: number,
  scaled: boolean,
  draw: (c: Ctx2D) => void,
  maxScale = 1,
): Blurred | "empty" | null {
  const grow = Math.ceil(3 * radius + Math.max(0, reach) + 2);
  const box = deviceBox(ctx, bounds, grow);
  if (!(box.w > 0 && box.h > 0) || !Number.isFinite(box.w + box.h)) return "empty";
  const scale = Math.max(MIN_SCALE, Math.min(1, maxScale, FULL_RES_RADIUS / radius));
  const sw = Math.max(1, Math.ceil(box.w * scale));
  const sh = Math.max(1, Math.ceil(box.h * scale));
  const [lw, lh] = scaled ? [sw, sh] : [box.w, box.h];
  const layer = workCanvas(env, names[0], lw, lh);
  const blurred = layer && workCanvas(env, names[1], sw, sh);
  if (!layer || !blurred) return null;

  const m = ctx.getTransform();
  const k = scaled ? scale : 1;
  const L = layer.ctx;
  L.save();
  L.setTransform(1, 0, 0, 1, 0, 0);
  L.clearRect(0, 0, lw, lh);
  L.setTransform(m.a * k, m.b * k, m.c * k, m.d * k, (m.e - box.x) * k, (m.f - box.y) * k);
  // The passes keep their own alpha, so each is as translucent as it would be drawn directly.
  L.globalAlpha = ctx.globalAlpha;
  L.globalCompositeOperation = "source-over";
  L.filter = "none";
  L.shadowColor = "transparent";
  L.font = ctx.font;
  L.textAlign = ctx.textAlign;
  L.textBaseline = ctx.textBaseline;
  draw(L);
  L.restore();

  const B = blurred.ctx;
  B.save();
  B.setTransform(1, 0, 0, 1, 0, 0);
  B.clearRect(0, 0, sw, sh);
  // The filter's own layer is as big as the clip: keep it to the part in use.
  B.beginPath();
  B.rect(0, 0, sw, sh);
  B.clip();
  B.globalAlpha = 1;
  B.globalCompositeOperation = "source-over";
  B.imageSmoothingEnabled = true;
  B.filter = blurFilter(radius * scale);
  B.drawImage(layer.canvas, 0, 0, lw, lh, 0, 0, box.w * scale, box.h * scale);
  B.restore();
  return { canvas: blurred.canvas, ctx: B, box, scale };
}

/** Lays a blurred layer onto ctx in device pixels, moved by (dx, dy), at `alpha`. */
function layDown(ctx: Ctx2D, b: Blurred, dx: number, dy: number, alpha: number): void {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = alpha;
  ctx.filter = "none";
  ctx.shadowColor = "transparent";
  ctx.imageSmoothingEnabled = true;
  ctx.drawImage(b.canvas, 0, 0, b.box.w * b.scale, b.box.h * b.scale, b.box.x + dx, b.box.y + dy, b.box.w, b.box.h);
  ctx.restore();
}

export interface BlurredDraw {
  /** Gaussian radius (standard deviation) in canvas pixels, as in CSS blur(). */
  radiusPx: number;
  /** What `draw` covers in the context's current coordinates. */
  bounds: Rect;
  /** Canvas pixels by which the passes' shadows reach past `bounds`. */
  shadowPx: number;
  /** Draws the passes; called with the context's transform, alpha and text settings. */
  draw(ctx: Ctx2D): void;
  /**
   * The most of full resolution the blur runs at (1 when absent). A filter's cost follows its
   * pixels whatever its radius, so a frame-sized layer may ask for less even for a narrow blur.
   */
  maxScale?: number;
}

/**
 * Draws `job.draw` as if through ctx.filter = blur(radius). Falls back to the canvas filter
 * itself without work canvases. Leaves the context's state as it found it.
 */
export function drawBlurred(ctx: Ctx2D, env: RenderEnv | undefined, job: BlurredDraw): void {
  const r = job.radiusPx;
  if (!(r > 0) || !Number.isFinite(r)) {
    job.draw(ctx);
    return;
  }
  const layer =
    env &&
    blurredLayer(ctx, env, ["filter-layer", "filter-layer-blurred"], r, job.bounds, job.shadowPx, false, job.draw, job.maxScale);
  if (layer === "empty") return;
  if (!layer) {
    ctx.save();
    ctx.filter = blurFilter(r);
    job.draw(ctx);
    ctx.restore();
    return;
  }
  layDown(ctx, layer, 0, 0, 1);
}

/**
 * Wide text shadows and glows drawn as a blurred, tinted copy of their shape at reduced
 * resolution, in place of the canvas's own full-resolution shadow.
 */
export function shadowPainter(env: RenderEnv): ShadowPainter {
  return (ctx, shadow, shape, bounds) => {
    const sigma = shadowSigma(shadow.blur);
    if (!(sigma > 0) || !Number.isFinite(sigma)) return null;
    const box = bounds();
    if ((box.w + 6 * sigma) * (box.h + 6 * sigma) * sigma < SOFT_SHADOW_MIN_WORK) return null;
    const layer = blurredLayer(ctx, env, ["shadow-layer", "shadow-layer-blurred"], sigma, box, 0, true, (c) => {
      // Full alpha here: the shadow takes the frame's alpha when it is laid down.
      c.globalAlpha = 1;
      shape(c);
    });
    if (layer === "empty") return () => {};
    if (!layer) return null;
    // The shadow is its colour where the shape is, as translucent as the shape and the colour.
    const B = layer.ctx;
    B.save();
    B.setTransform(1, 0, 0, 1, 0, 0);
    B.globalCompositeOperation = "source-in";
    B.fillStyle = shadow.color;
    B.fillRect(0, 0, Math.ceil(layer.box.w * layer.scale), Math.ceil(layer.box.h * layer.scale));
    B.restore();
    return () => layDown(ctx, layer, shadow.offsetX, shadow.offsetY, ctx.globalAlpha);
  };
}
