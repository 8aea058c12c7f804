// Regions that lift off the recording or recede into it: isolate, colour pop, hover, pop up and
// the dimmer.
import { easeOutBack, easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { pointerAt } from "../camera/pointer";
import { clipToCanvas, deviceBounds } from "../deviceBox";
import { roundRectPath } from "../text/path";
import type { RenderEnv } from "../env";
import type { Ctx2D, Rect } from "../types";
import type { EffectCall } from "./drawer";
import { pictureMapper, regionRect, unitOf } from "./geometry";
import { cellsMeeting, drawLiftedCopy, scaledAbout, strokeCard, visiblePart } from "./lift";
import { clipToPicture, dimAround, drawFilteredRegionCopy, drawRegionCopy, onWholePixels } from "./picture";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";
import { linearWeight } from "./timing";

const raised = (r: Rect, by: number): Rect => ({ ...r, y: r.y - by });

export function drawIsolate(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env, source } = call;
  const m = unitOf(g);
  const d = easeOutCubic(timing.weight);
  const r = 0.01 * m;
  const R = regionRect(e, g);
  dimAround(ctx, env, g, R, r, clamp01(e.dim) * d, clamp01(e.softness));
  const card = raised(scaledAbout(R, 1 + 0.1 * clamp01(e.scale) * d), 0.006 * m * d);
  softShadow(ctx, env, card, r, 1.5 * clamp01(e.strength) * d, m, 1.2, 1.2);
  ctx.save();
  roundRectPath(ctx, card.x, card.y, card.w, card.h, r);
  ctx.clip();
  drawRegionCopy(ctx, e, g, source, card);
  ctx.restore();
  if (e.outline) strokeCard(ctx, card, r, e.color, Math.max(1.2, 0.0025 * m), d);
  bevelEdge(ctx, roundRectInset(ctx, card, r));
}

const POP_COPY = "effects.colorpop";

/** The device-pixel box of a user-space rectangle under the transform, clamped to the canvas. */
const deviceBox = (ctx: Ctx2D, r: Rect): Rect | null => clipToCanvas(deviceBounds(ctx, r), ctx.canvas.width, ctx.canvas.height);

/**
 * Everything but the region goes grey. The card's pixels as drawn so far (a privacy blur or an
 * earlier effect included) are copied once, found through the current transform so that a card
 * under a push or a shake greys in place; the copy is drawn back grey over the card and in colour
 * over the region, at the identity.
 */
export function drawColorPop(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env } = call;
  const c = easeOutCubic(timing.weight) * clamp01(e.strength);
  const canvas = ctx.canvas as (CanvasImageSource & { width: number; height: number }) | undefined;
  if (!(c >= 0.005) || !canvas || !(canvas.width > 0 && canvas.height > 0)) return;
  const m = unitOf(g);
  const r = 0.008 * m;
  const R = regionRect(e, g);
  const box = deviceBox(ctx, { x: g.ox, y: g.oy, w: g.dw, h: g.dh });
  if (!box) return;
  const copy = env.scratch(POP_COPY, box.w, box.h);
  if (!copy) return;
  copy.ctx.save();
  copy.ctx.setTransform(1, 0, 0, 1, 0, 0);
  copy.ctx.globalAlpha = 1;
  copy.ctx.filter = "none";
  copy.ctx.globalCompositeOperation = "copy";
  copy.ctx.drawImage(canvas, box.x, box.y, box.w, box.h, 0, 0, box.w, box.h);
  copy.ctx.restore();
  const putBack = (filter: string) => {
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.filter = filter;
    ctx.drawImage(copy.canvas, 0, 0, box.w, box.h, box.x, box.y, box.w, box.h);
    ctx.restore();
  };
  ctx.save();
  clipToPicture(ctx, g);
  putBack(`grayscale(${c.toFixed(3)}) contrast(${(1 - 0.08 * c).toFixed(3)})`);
  ctx.restore();
  softShadow(ctx, env, R, r, 0.5 * c, m, 1.1, 0.6);
  ctx.save();
  roundRectPath(ctx, R.x, R.y, R.w, R.h, r);
  ctx.clip();
  putBack("none");
  ctx.restore();
  if (e.outline) strokeCard(ctx, R, r, e.color, Math.max(1.2, 0.0025 * m), c);
  bevelEdge(ctx, roundRectInset(ctx, R, r));
}

const HOVER_SAMPLES = 6;

/** How far the pointer leans the region, each axis in [−1, 1], averaged over the last quarter second. */
export function hoverLean(call: EffectCall, R: Rect): { ax: number; ay: number } {
  const { geometry: g, track, t } = call;
  const { mapX, mapY } = pictureMapper(g);
  const [cx, cy] = [R.x + R.w / 2, R.y + R.h / 2];
  const lean = (d: number, span: number) => (span > 0 ? Math.min(1, Math.max(-1, d / span)) : 0);
  let [ax, ay, n] = [0, 0, 0];
  for (let i = 0; i < HOVER_SAMPLES; i++) {
    const at = t - 0.05 * i;
    if (at < 0) break;
    const p = pointerAt(track, at);
    if (!p) continue;
    ax += lean(mapX(p.x / g.vw) - cx, 0.9 * R.w);
    ay += lean(mapY(p.y / g.vh) - cy, 0.9 * R.h);
    n++;
  }
  return n > 0 ? { ax: ax / n, ay: ay / n } : { ax: 0, ay: 0 };
}

export function drawHover(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env, source } = call;
  const m = unitOf(g);
  const p = easeOutCubic(timing.weight);
  const r = 0.01 * m;
  const R = regionRect(e, g);
  const { ax, ay } = hoverLean(call, R);
  const b = clamp01(e.bob) * p;
  const card = raised(scaledAbout(R, 1 + 0.08 * clamp01(e.scale) * p), 0.008 * m * p);
  const away = 0.012 * m * b;
  softShadow(ctx, env, { ...card, x: card.x - ax * away, y: card.y - ay * away }, r, 1.4 * clamp01(e.strength) * p, m, 1.3, 1.1);
  const [cx, cy] = [card.x + card.w / 2, card.y + card.h / 2];
  ctx.save();
  ctx.translate(cx, cy);
  ctx.transform(1 + 0.04 * ax * b, 0.03 * ay * b, 0.03 * ax * b, 1 + 0.04 * ay * b, 0, 0);
  ctx.translate(-cx, -cy);
  ctx.save();
  roundRectPath(ctx, card.x, card.y, card.w, card.h, r);
  ctx.clip();
  drawRegionCopy(ctx, e, g, source, card);
  const f = 0.5 + 0.3 * ax * b;
  fillSheen(ctx, card, [Math.max(0, f - 0.25), clamp01(f), Math.min(1, f + 0.25)], 0.12 * p);
  ctx.restore();
  if (e.outline) strokeCard(ctx, card, r, e.color, Math.max(1.2, 0.0025 * m), p);
  bevelEdge(ctx, roundRectInset(ctx, card, r));
  ctx.restore();
}

type Point = [number, number];

/** The convex polygon cut to where (p − o) · d lies within [lo, hi]. */
function cutToBand(polygon: readonly Point[], [ox, oy]: Point, [dx, dy]: Point, lo: number, hi: number): Point[] {
  const at = ([x, y]: Point) => (x - ox) * dx + (y - oy) * dy;
  let out: Point[] = [...polygon];
  for (const [side, edge] of [
    [1, lo],
    [-1, hi],
  ]) {
    const kept: Point[] = [];
    out.forEach((p, i) => {
      const q = out[(i + 1) % out.length];
      const [vp, vq] = [side * (at(p) - edge), side * (at(q) - edge)];
      if (vp >= 0) kept.push(p);
      if (vp >= 0 !== vq >= 0) {
        const k = vp / (vp - vq);
        kept.push([p[0] + k * (q[0] - p[0]), p[1] + k * (q[1] - p[1])]);
      }
    });
    out = kept;
  }
  return out;
}

/**
 * Fills `card` with a white sheen along the gradient from its top-left to its bottom-right
 * corner: clear at u0, `alpha` at u1 and clear again at u2, and clear beyond. A gradient of three
 * stops costs about four times as much a pixel as one of two, so each rise is a two-stop gradient
 * of its own over the part of the card it spans.
 */
export function fillSheen(ctx: Ctx2D, card: Rect, [u0, u1, u2]: [number, number, number], alpha: number): void {
  const d: Point = [card.w, card.h];
  const len2 = d[0] * d[0] + d[1] * d[1];
  if (!(len2 > 0)) return;
  const corner: Point = [card.x, card.y];
  const box: Point[] = [corner, [card.x + card.w, card.y], [card.x + card.w, card.y + card.h], [card.x, card.y + card.h]];
  const at = (u: number): Point => [card.x + u * d[0], card.y + u * d[1]];
  const [clear, peak] = ["rgba(255,255,255,0)", `rgba(255,255,255,${alpha})`];
  for (const [a, b, from, to] of [
    [u0, u1, clear, peak],
    [u1, u2, peak, clear],
  ] as const) {
    const part = b > a ? cutToBand(box, corner, d, a * len2, b * len2) : [];
    if (part.length < 3) continue;
    const [[x0, y0], [x1, y1]] = [at(a), at(b)];
    const g = ctx.createLinearGradient(x0, y0, x1, y1);
    g.addColorStop(0, from);
    g.addColorStop(1, to);
    ctx.fillStyle = g;
    ctx.beginPath();
    for (const [x, y] of part) ctx.lineTo(x, y);
    ctx.closePath();
    ctx.fill();
  }
}

export function drawPopup(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, env, t } = call;
  const m = unitOf(g);
  const d = linearWeight(e, t);
  const h = easeOutBack(d);
  const p = easeOutCubic(d);
  const card = raised(scaledAbout(regionRect(e, g), 1 + 0.6 * clamp01(e.scale) * h), 0.012 * m * p);
  ctx.save();
  clipToPicture(ctx, g);
  dimAround(ctx, env, g, card, 0.008 * m, clamp01(e.dim) * p, 0.5);
  drawLiftedCopy(ctx, e, call, card, 1.6 * clamp01(e.strength) * p, 1.3, p);
  if (e.outline) strokeCard(ctx, card, 0.008 * m, e.color, Math.max(1.2, 0.0025 * m), p);
  ctx.restore();
}

export function drawDimmer(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, source, env } = call;
  const m = unitOf(g);
  const d = easeOutCubic(timing.weight);
  const R = regionRect(e, g);
  ctx.save();
  clipToPicture(ctx, g);
  roundRectPath(ctx, R.x, R.y, R.w, R.h, 0.006 * m);
  ctx.clip();
  const p = clamp01(e.strength) * d;
  if (p > 0.01) {
    ctx.save();
    ctx.globalAlpha *= p;
    drawFilteredRegionCopy(ctx, env, e, g, source, R, "saturate(0)");
    ctx.restore();
  }
  ctx.fillStyle = `rgba(0,0,0,${(clamp01(e.dim) * d).toFixed(3)})`;
  ctx.fillRect(R.x, R.y, R.w, R.h);
  const V = visiblePart(R, g);
  if (e.outline && V) {
    // Lines x + y = c every `step` from R's top-left corner; only those crossing the card are drawn.
    const step = Math.max(6, 0.014 * m);
    const c0 = R.x + R.y;
    const count = Math.floor((R.w + 2 * R.h) / step) + 1;
    const [first, last] = cellsMeeting(c0, step, count, V.x + V.y - step, V.x + V.w + V.y + V.h);
    ctx.globalAlpha *= 0.22 * d;
    if (last >= first)
      strokeHatch(
        ctx,
        env,
        { c: c0 + first * step, step, n: last - first + 1, y: R.y, h: R.h, width: Math.max(1, 0.002 * m) },
        V,
      );
  }
  ctx.restore();
}

const DIM_HATCH = "effects.dimmer.hatch";

/** White lines x + y = c + i × step for i < n, each from row y + h up to row y. */
interface Hatch {
  c: number;
  step: number;
  n: number;
  y: number;
  h: number;
  width: number;
}

/** The hatch's path, moved by (dx, dy). */
function hatchPath(c: Ctx2D, { c: c1, step, n, y, h }: Hatch, dx: number, dy: number): void {
  c.beginPath();
  for (let i = 0; i < n; i++) {
    const k = c1 + i * step + dx + dy;
    c.moveTo(k - (y + dy + h), y + dy + h);
    c.lineTo(k - (y + dy), y + dy);
  }
}

/**
 * Strokes the hatch where it shows, within `V`, at the context's alpha. A still region strokes
 * it once into a work canvas and copies it from there: stroking a hundred antialiased lines costs
 * ten times the copy.
 */
function strokeHatch(ctx: Ctx2D, env: RenderEnv, hatch: Hatch, V: Rect): void {
  const [x0, y0] = [Math.floor(V.x), Math.floor(V.y)];
  const [w, h] = [Math.ceil(V.x + V.w) - x0, Math.ceil(V.y + V.h) - y0];
  const work = onWholePixels(ctx) ? env.scratch(DIM_HATCH, w, h) : null;
  const stroke = (c: Ctx2D, dx: number, dy: number) => {
    c.strokeStyle = "#ffffff";
    c.lineWidth = hatch.width;
    hatchPath(c, hatch, dx, dy);
    c.stroke();
  };
  if (!work) {
    stroke(ctx, 0, 0);
    return;
  }
  // The lines as drawn, relative to the work canvas's whole-pixel origin.
  const key = `${w}x${h} ${hatch.c - x0 - y0} ${hatch.step} ${hatch.n} ${hatch.y - y0} ${hatch.h} ${hatch.width}`;
  const held = env.cache<string>(DIM_HATCH);
  if (held.get("drawn") !== key || work.fresh) {
    const q = work.ctx;
    q.save();
    q.setTransform(1, 0, 0, 1, 0, 0);
    q.globalAlpha = 1;
    q.globalCompositeOperation = "source-over";
    q.clearRect(0, 0, work.canvas.width, work.canvas.height);
    stroke(q, -x0, -y0);
    q.restore();
    held.set("drawn", key);
  }
  ctx.drawImage(work.canvas, 0, 0, w, h, x0, y0, w, h);
}
