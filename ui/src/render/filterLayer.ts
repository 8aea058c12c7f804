// Blurred drawing through layers of their own. Chromium's software canvas runs every filtered draw
// through a layer as big as the clip, so a blurred word on a 1080p frame costs as much as blurring
// the whole frame, once per fill, stroke and glow pass; and it blurs wide shadows at full
// resolution. Here what one blur covers goes into a layer bounded by it plus three radii and its
// shadows, that layer is blurred once, at a lower resolution when the radius is wide (a wide blur
// has no detail to lose), and the result is laid onto the frame.
import { deviceBounds } from "./deviceBox";
import type { RenderEnv, Scratch } from "./env";
import { copyTextState, type ShadowPainter, type ShadowSpec } from "./text/glow";
import type { Ctx2D, Rect } from "./types";

/**
 * Above this radius a layer is blurred at reduced resolution: half size or more while the radius
 * there stays under REDUCED_RADIUS, then whatever size keeps it at that (a wide blur has no detail
 * to lose, and a filter's cost follows its pixels).
 */
const FULL_RES_RADIUS = 3;
const REDUCED_RADIUS = 6;
/** Layers above this many pixels take turns on two canvases, smaller ones on four. */
const LARGE_LAYER_PIXELS = 2e6;
/** The least share of full resolution a layer is blurred at. */
const MIN_SCALE = 1 / 16;
/**
 * The canvas's own shadow costs about its area times its radius; a painted one a fixed cost for
 * its layers plus its area. Below this area × radius (pixels² × pixels) the canvas's is cheaper.
 */
const SOFT_SHADOW_MIN_WORK = 8e6;
/** The same for a kept shadow, whose every frame but the first costs a copy of its pixels. */
const KEPT_SHADOW_MIN_WORK = 1e6;

/**
 * Kept shadows are drawn at scales a quarter octave apart: one laid down at a scale between steps
 * has its exact shape, and a softness at most 9 % off. A pop's overshoot stays on one step.
 */
const KEPT_STEPS_PER_OCTAVE = 4;
const KEPT_SHADOWS = "filter-layer-kept-shadows";
/** The most pixels the kept shadows hold together (a quarter of it for one). */
const KEPT_SHADOW_PIXELS = 16e6;
/** From this radius on a kept shadow is laid without filtering: its steps are under 3 % of its depth. */
const NEAREST_SIGMA = 16;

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
 * A work canvas for a layer laid onto another canvas, one of a ring per size class: the frame
 * holds what was laid until it is drawn, so drawing the next layer of that size on the same canvas
 * would first copy it whole (on a GPU canvas, a new texture).
 */
function laidCanvas(env: RenderEnv, name: string, w: number, h: number) {
  const [cw, ch] = [sizeClass(w), sizeClass(h)];
  const id = `${name}:${cw}x${ch}`;
  const turns = env.cache<number>("filter-layer-rings");
  const turn = turns.get(id) ?? 0;
  turns.set(id, turn + 1);
  return env.scratch(`${id}#${turn % (cw * ch > LARGE_LAYER_PIXELS ? 2 : 4)}`, cw, ch);
}

// Kept drawings can be as large as a frame: sizes rounded up to 256 px past 256 waste little.
const slotSize = (n: number) => (n <= 256 ? sizeClass(n) : 256 * Math.ceil(n / 256));

interface Slot {
  /** The work canvas's name and size. */
  name: string;
  w: number;
  h: number;
  /** The key and family of the drawing it holds, and the pool's count of lookups when it was last asked for. */
  key: string | null;
  family: string;
  used: number;
}

/** How many drawings of one family a pool keeps: a shape growing through its entrance keeps two sizes. */
const FAMILY_SIZE = 2;

/** A drawing not asked for in this many lookups of its pool is taken to be off screen. */
const STALE_LOOKUPS = 256;

/**
 * The work canvas holding the drawing kept under `key` in the pool `pool`, drawn by `draw` (in its
 * top-left w × h, cleared first) the first time the key is asked for, or when it was dropped. A
 * canvas costs milliseconds the first time it is drawn on (its memory is new), so a new drawing
 * takes the smallest canvas it fits of a drawing not asked for lately or of an older one of its
 * `family` (variants of one drawing, at most FAMILY_SIZE kept); else a new canvas while the pool's
 * hold under `maxPixels`; else the least recently used canvas, grown to fit. Null when the pool
 * has none. The key must name every input of the drawing.
 */
export function keptSlot(
  env: RenderEnv,
  pool: string,
  key: string,
  family: string,
  w: number,
  h: number,
  maxPixels: number,
  draw: (c: Ctx2D) => void,
): Scratch | null {
  // By key, the least recently used first; and every canvas the pool has made.
  const held = env.cache<Slot>(`${pool}:held`);
  const slots = env.cache<Slot>(`${pool}:slots`);
  const count = env.cache<number>(`${pool}:lookups`);
  const now = (count.get("n") ?? 0) + 1;
  count.set("n", now);
  const known = held.get(key);
  if (known) {
    held.delete(key);
    held.set(key, known);
    known.used = now;
    return env.scratch(known.name, known.w, known.h);
  }
  let relatives = 0;
  for (const s of held.values()) if (s.family === family) relatives++;
  if (relatives >= FAMILY_SIZE)
    for (const s of held.values())
      if (s.family === family) {
        held.delete(s.key!);
        s.key = null;
        break;
      }
  let slot: Slot | undefined;
  let pixels = 0;
  for (const s of slots.values()) {
    pixels += s.w * s.h;
    const free = s.key === null || now - s.used > STALE_LOOKUPS;
    if (free && s.w >= w && s.h >= h && (!slot || s.w * s.h < slot.w * slot.h)) slot = s;
  }
  const [sw, sh] = [slotSize(w), slotSize(h)];
  if (!slot && pixels + sw * sh <= maxPixels) {
    slot = { name: `${pool}:${slots.size}`, w: sw, h: sh, key: null, family, used: 0 };
    slots.set(slot.name, slot);
  }
  if (!slot) {
    slot = [...slots.values()].find((s) => s.key === null) ?? held.values().next().value;
    if (!slot) return null;
    [slot.w, slot.h] = [Math.max(slot.w, sw), Math.max(slot.h, sh)];
  }
  const c = env.scratch(slot.name, slot.w, slot.h);
  if (!c) return null;
  if (slot.key !== null) held.delete(slot.key);
  slot.key = key;
  slot.family = family;
  slot.used = now;
  held.set(key, slot);
  c.ctx.save();
  c.ctx.setTransform(1, 0, 0, 1, 0, 0);
  c.ctx.clearRect(0, 0, w, h);
  c.ctx.restore();
  draw(c.ctx);
  return c;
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
  const scale = Math.max(
    MIN_SCALE,
    Math.min(1, maxScale, Math.max(FULL_RES_RADIUS / radius, Math.min(0.5, REDUCED_RADIUS / radius))),
  );
  const sw = Math.max(1, Math.ceil(box.w * scale));
  const sh = Math.max(1, Math.ceil(box.h * scale));
  const [lw, lh] = scaled ? [sw, sh] : [box.w, box.h];
  const layer = workCanvas(env, names[0], lw, lh);
  const blurred = layer && laidCanvas(env, names[1], sw, sh);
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
  copyTextState(ctx, L);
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

/** Gives a blurred shape its shadow's colour, as translucent as the shape and the colour. */
function tint(b: Blurred, color: string): void {
  const B = b.ctx;
  B.save();
  B.setTransform(1, 0, 0, 1, 0, 0);
  B.globalCompositeOperation = "source-in";
  B.fillStyle = color;
  B.fillRect(0, 0, Math.ceil(b.box.w * b.scale), Math.ceil(b.box.h * b.scale));
  B.restore();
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
  /**
   * The least radius, in canvas pixels, of the blurs in what `draw` paints outside `bounds` (its
   * shadows and glows). A blur under a third of it softens that part by under 5 %, so only the
   * part about `bounds` goes through the layer and the rest is drawn as it is.
   */
  smoothPx?: number;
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
  if (env && job.shadowPx > 0 && job.smoothPx !== undefined && 3 * r <= job.smoothPx && drawBlurredAbout(ctx, env, job)) return;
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

// Blurs only the part of a drawing about its bounds (see BlurredDraw.smoothPx): the passes go
// once through the layer, which covers the bounds and the blur's reach about them only, laid down
// within that reach, and once onto the canvas clipped to outside it. A blur's cost follows its
// pixels, and a glow reaches far wider than a narrow blur. False when no layer can be had.
function drawBlurredAbout(ctx: Ctx2D, env: RenderEnv, job: BlurredDraw): boolean {
  const r = job.radiusPx;
  const grow = Math.ceil(3 * r + 2);
  const inner = deviceBox(ctx, job.bounds, grow);
  if (!(inner.w > 0 && inner.h > 0) || !Number.isFinite(inner.w + inner.h)) {
    job.draw(ctx);
    return true;
  }
  const layer = blurredLayer(
    ctx,
    env,
    ["filter-layer", "filter-layer-blurred"],
    r,
    job.bounds,
    grow,
    false,
    job.draw,
    job.maxScale,
  );
  if (!layer) return false;
  const { width, height } = ctx.canvas;
  const m = ctx.getTransform();
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.beginPath();
  ctx.rect(-1, -1, width + 2, height + 2);
  ctx.rect(inner.x, inner.y, inner.w, inner.h);
  ctx.clip("evenodd");
  ctx.setTransform(m);
  job.draw(ctx);
  ctx.restore();
  if (layer === "empty") return true;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.beginPath();
  ctx.rect(inner.x, inner.y, inner.w, inner.h);
  ctx.clip();
  layDown(ctx, layer, 0, 0, 1);
  ctx.restore();
  return true;
}

/**
 * The shadow of `shape` kept under `key` between frames: blurred small as any painted shadow,
 * kept at full size, upright at the scale step nearest the transform's and relative to the user
 * origin, and laid down under the transform itself. A shape that only moves, turns, fades or grows
 * a little is not drawn and blurred again, and a wide shadow is laid without resampling filters
 * (it has no edges to lose), which costs a fraction of a filtered one.
 */
function keptShadow(
  ctx: Ctx2D,
  env: RenderEnv,
  shadow: ShadowSpec,
  sigma: number,
  shape: (c: Ctx2D) => void,
  bounds: Rect,
  key: string,
): (() => void) | null {
  const m = ctx.getTransform();
  const det = Math.abs(m.a * m.d - m.b * m.c);
  if (!(det > 0) || !Number.isFinite(det)) return () => {};
  const q = 2 ** (Math.round(Math.log2(Math.sqrt(det)) * KEPT_STEPS_PER_OCTAVE) / KEPT_STEPS_PER_OCTAVE);
  const grow = 3 * sigma + 2;
  // The box in the upright frame (user units × q), in whole pixels.
  const x0 = Math.floor(bounds.x * q - grow);
  const y0 = Math.floor(bounds.y * q - grow);
  const w = Math.ceil((bounds.x + bounds.w) * q + grow) - x0;
  const h = Math.ceil((bounds.y + bounds.h) * q + grow) - y0;
  if (!(slotSize(w) * slotSize(h) <= KEPT_SHADOW_PIXELS / 4)) return null;
  // The measured bounds stand for the face too: a font that loads later measures differently.
  const family = `${key}|${bounds.x} ${bounds.y} ${bounds.w} ${bounds.h}|${shadow.blur} ${shadow.color}`;
  const build = (c: Ctx2D) => {
    const inside = { x: bounds.x * q - x0, y: bounds.y * q - y0, w: bounds.w * q, h: bounds.h * q };
    const layer = blurredLayer(c, env, ["shadow-layer", "shadow-layer-blurred"], sigma, inside, 0, true, (g) => {
      g.globalAlpha = 1;
      g.transform(q, 0, 0, q, -x0, -y0);
      copyTextState(ctx, g);
      shape(g);
    });
    if (layer === "empty" || !layer) return;
    tint(layer, shadow.color);
    layDown(c, layer, 0, 0, 1);
  };
  const kept = keptSlot(env, KEPT_SHADOWS, `${family}|${q}`, family, w, h, KEPT_SHADOW_PIXELS, build);
  if (!kept) return null;
  return () => {
    ctx.save();
    ctx.setTransform(m.a / q, m.b / q, m.c / q, m.d / q, m.e + shadow.offsetX, m.f + shadow.offsetY);
    ctx.filter = "none";
    ctx.shadowColor = "transparent";
    ctx.imageSmoothingEnabled = sigma < NEAREST_SIGMA;
    ctx.drawImage(kept.canvas, 0, 0, w, h, x0, y0, w, h);
    ctx.restore();
  };
}

/**
 * Wide text shadows and glows drawn as a blurred, tinted copy of their shape at reduced
 * resolution, in place of the canvas's own full-resolution shadow; kept between frames when the
 * caller names the shape.
 */
export function shadowPainter(env: RenderEnv): ShadowPainter {
  return (ctx, shadow, shape, bounds, key) => {
    const sigma = shadowSigma(shadow.blur);
    if (!(sigma > 0) || !Number.isFinite(sigma)) return null;
    const box = bounds();
    const work = (box.w + 6 * sigma) * (box.h + 6 * sigma) * sigma;
    if (key !== undefined && work >= KEPT_SHADOW_MIN_WORK) return keptShadow(ctx, env, shadow, sigma, shape, box, key);
    if (work < SOFT_SHADOW_MIN_WORK) return null;
    const layer = blurredLayer(ctx, env, ["shadow-layer", "shadow-layer-blurred"], sigma, box, 0, true, (c) => {
      // Full alpha here: the shadow takes the frame's alpha when it is laid down.
      c.globalAlpha = 1;
      shape(c);
    });
    if (layer === "empty") return () => {};
    if (!layer) return null;
    tint(layer, shadow.color);
    return () => layDown(ctx, layer, shadow.offsetX, shadow.offsetY, ctx.globalAlpha);
  };
}
