// Layers that stay the same from frame to frame (a still backdrop, the frame's backing with the
// card's shadow, the window frame) are painted once into a picture of their own and copied
// after. Every layer goes through a picture, cached or not, so a frame's pixels never depend on
// whether its layers were cached.
import type { RenderEnv } from "./env";
import type { Ctx2D, Rect } from "./types";

interface Held {
  ctx: Ctx2D;
  /** Objects the picture was painted from, compared by identity (a loaded picture). */
  deps: readonly unknown[];
}

interface LayerCache {
  /** The key asked for last; a picture is kept only when a key comes twice in a row. */
  last: string;
  held: Map<string, Held>;
}

/** Pictures kept per layer: a frame-sized picture each, so only the one in use (4K: 33 MB). */
const KEPT = 1;
const CACHE = "compose.layers";

/** How many layers are being painted now: a layer painted inside another's picture gets a work canvas of its own. */
let painting = 0;

const sameDeps = (a: readonly unknown[], b: readonly unknown[]) => a.length === b.length && a.every((v, i) => v === b[i]);

/** A canvas of w × h for a kept picture: the one dropped, when it has that size, else a new one. */
function keptCanvas(env: RenderEnv, dropped: Held | undefined, w: number, h: number): Ctx2D | null {
  const c = dropped?.ctx;
  if (c && c.canvas.width === w && c.canvas.height === h) return c;
  return env.canvas(w, h);
}

/**
 * Draws `paint` (in ctx's coordinates) through a picture kept under `name`. `key` names every
 * value the layer is painted from and `deps` the objects; `bounds` holds all it may paint.
 * Nothing of the layer outside the canvas is kept.
 */
export function drawStillLayer(
  ctx: Ctx2D,
  env: RenderEnv,
  name: string,
  key: string,
  deps: readonly unknown[],
  bounds: Rect,
  paint: (c: Ctx2D) => void,
): void {
  const m = ctx.getTransform();
  if (m.b !== 0 || m.c !== 0 || !(m.a > 0 && m.d > 0)) return paint(ctx);
  const { width, height } = ctx.canvas;
  const X0 = Math.max(0, Math.floor(m.a * bounds.x + m.e));
  const Y0 = Math.max(0, Math.floor(m.d * bounds.y + m.f));
  const X1 = Math.min(width, Math.ceil(m.a * (bounds.x + bounds.w) + m.e));
  const Y1 = Math.min(height, Math.ceil(m.d * (bounds.y + bounds.h) + m.f));
  if (!(X1 > X0 && Y1 > Y0)) return;
  const [w, h] = [X1 - X0, Y1 - Y0];
  const full = `${key}|${m.a},${m.d},${m.e},${m.f}|${width}x${height}`;

  const caches = env.cache<LayerCache>(CACHE);
  let state = caches.get(name);
  if (!state) caches.set(name, (state = { last: "", held: new Map() }));
  let held = state.held.get(full);
  if (held && !sameDeps(held.deps, deps)) {
    state.held.delete(full);
    held = undefined;
  }
  let layer: Ctx2D | null = held?.ctx ?? null;
  if (!held) {
    let target: Ctx2D | null = null;
    if (state.last === full) {
      let dropped: Held | undefined;
      while (state.held.size >= KEPT) {
        const oldest = state.held.keys().next().value as string;
        dropped = state.held.get(oldest);
        state.held.delete(oldest);
      }
      target = keptCanvas(env, dropped, w, h);
      if (target) state.held.set(full, { ctx: target, deps: [...deps] });
    }
    target ??= env.scratch(painting === 0 ? "compose.layer" : "compose.layer.inner", w, h)?.ctx ?? null;
    if (!target) {
      state.last = full;
      return paint(ctx);
    }
    target.save();
    target.setTransform(1, 0, 0, 1, 0, 0);
    target.clearRect(0, 0, w, h);
    target.beginPath();
    target.rect(0, 0, w, h);
    target.clip();
    target.setTransform(m.a, 0, 0, m.d, m.e - X0, m.f - Y0);
    painting++;
    try {
      paint(target);
    } finally {
      painting--;
    }
    target.restore();
    layer = target;
  }
  state.last = full;
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.filter = "none";
  ctx.shadowColor = "transparent";
  ctx.drawImage(layer!.canvas as CanvasImageSource, 0, 0, w, h, X0, Y0, w, h);
  ctx.restore();
}
