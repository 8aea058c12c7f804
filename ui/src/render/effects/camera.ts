// Camera effects, applied by the compositor to the whole frame: the impact shake (a transform and
// a white flash), the glitch (a pass over the finished frame) and the focus split (the card moved
// aside and enlargements of regions beside it).
import { easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { smoothWindow } from "../camera/zoom";
import type { RenderEnv } from "../env";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import { recordHit } from "./drawer";
import { copyFrame } from "./frameCopy";
import { regionRect, type PictureGeometry } from "./geometry";
import { signedHash } from "./noise";
import { drawRegionCopy } from "./picture";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";

const clampRound = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Math.round(v) || lo));

/**
 * The effect of `kind` in force at t with the smallest elapsed fraction of its span (with equal
 * lengths, the one that started last; on a full tie, the later in the list), and that fraction.
 */
function youngest(
  effects: readonly Effect[],
  kind: Effect["kind"],
  t: number,
  minSpan: number,
  endCounts: boolean,
): { effect: Effect; p: number } | null {
  let best: { effect: Effect; p: number } | null = null;
  for (const effect of effects) {
    if (effect.kind !== kind || !(t >= effect.start) || !(endCounts ? t <= effect.end : t < effect.end)) continue;
    const p = (t - effect.start) / Math.max(minSpan, effect.end - effect.start);
    if (!best || p <= best.p) best = { effect, p };
  }
  return best;
}

export interface CameraShake {
  dx: number;
  dy: number;
  scale: number;
  flash: number;
}

/**
 * The shake in force at t, end included: the compositor wraps the whole frame in
 * translate(W/2 + dx, H/2 + dy), scale(scale), translate(−W/2, −H/2) and flashes white after.
 */
export function cameraShakeAt(effects: readonly Effect[], t: number, W: number, H: number): CameraShake | null {
  const found = youngest(effects, "shake", t, 0.08, true);
  if (!found) return null;
  const { effect: e, p } = found;
  const d = clamp01(e.scale);
  const h = (1 - p) * (1 - p) * d;
  const A = 0.018 * Math.min(W, H) * h;
  const u = 60 * p;
  const step = Math.floor(120 * t);
  return {
    dx: Math.sin(1.9 * u + 0.4) * A + signedHash(step) * 0.35 * A,
    dy: Math.cos(1.5 * u + 1.1) * 0.8 * A + signedHash(step + 7) * 0.35 * A,
    scale: 1 + 0.07 * h + 0.02 * d,
    flash: clamp01(e.flash) * (1 - p) ** 3,
  };
}

/** How hard the glitch in force at t tears the frame, 0 … 1: nothing at its very start and end. */
export function glitchAmountAt(effects: readonly Effect[], t: number): { effect: Effect; b: number } | null {
  const found = youngest(effects, "glitch", t, 0.05, false);
  if (!found) return null;
  return { effect: found.effect, b: clamp01(found.effect.strength) * Math.sin(Math.PI * found.p) };
}

/**
 * Tears the finished frame (at the identity, after the shake is undone): colour ghosts, shifted
 * slices, scan lines and a cyan tint. One copy of the frame serves every draw; the slices read
 * the frame as it was before the tear (overlapping bands do not tear each other again).
 */
export function drawGlitch(ctx: Ctx2D, effects: readonly Effect[], W: number, H: number, t: number, env: RenderEnv): void {
  const found = glitchAmountAt(effects, t);
  if (!found || !(found.b >= 0.01)) return;
  const { effect: e, b } = found;
  const copy = copyFrame(ctx, env);
  if (!copy) return;
  const src = copy.canvas;
  const u = Math.min(W, H);
  const f = Math.floor(30 * t);
  // Whole-pixel shifts: a fractional one makes every draw resample the whole frame.
  const ghost = Math.round(0.012 * u * b);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  const alpha = ctx.globalAlpha;
  const ghosts = (shift: number) => {
    ctx.globalCompositeOperation = "screen";
    ctx.globalAlpha = alpha * 0.45 * b;
    ctx.drawImage(src, 0, 0, W, H, shift + ghost, 0, W, H);
    ctx.drawImage(src, 0, 0, W, H, shift - ghost, 0, W, H);
  };
  if (ghost > 0) ghosts(0);
  const n = clampRound(e.count, 1, 16);
  for (let i = 0; i < n; i++) {
    const y = Math.round(((signedHash(3 * f + 7 * i) + 1) / 2) * H);
    const h = Math.round(Math.max(2, ((signedHash(f + 13 * i) + 1) / 2) * 0.08 * b * H + 2));
    const shift = Math.round(signedHash(5 * f + 11 * i) * 0.08 * b * u);
    // The band is the ghosted frame shifted: the plain copy, then its ghosts, within the band.
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, y, W, h);
    ctx.clip();
    ctx.globalCompositeOperation = "source-over";
    ctx.globalAlpha = alpha;
    ctx.drawImage(src, 0, 0, W, H, shift, 0, W, H);
    if (ghost > 0) ghosts(shift);
    ctx.restore();
  }
  ctx.globalCompositeOperation = "source-over";
  ctx.globalAlpha = alpha * 0.18 * b;
  ctx.fillStyle = "#000000";
  ctx.beginPath();
  for (let y = f % 4; y < H; y += 4) ctx.rect(0, y, W, 1);
  ctx.fill();
  ctx.globalAlpha = alpha * 0.08 * b;
  ctx.fillStyle = "#00ffe1";
  ctx.fillRect(0, 0, W, H);
  ctx.restore();
}

export interface ActiveSplit {
  effect: Effect;
  /** The eased envelope, 0 … 1. */
  k: number;
}

export interface SplitState {
  /** Largest k first; the first leads the card's move. */
  active: ActiveSplit[];
  /** translate(tx, ty) then scale(s) maps the card onto its moved place. */
  s: number;
  tx: number;
  ty: number;
  /** The card's scale once the lead is fully in. */
  settledScale: number;
}

/** The splits in force at t and the card's move, or null without one. */
export function splitEffectAt(effects: readonly Effect[], t: number, W: number, H: number, card: Rect): SplitState | null {
  const active: ActiveSplit[] = [];
  for (const effect of effects) {
    if (effect.kind !== "split" || !(t >= effect.start && t < effect.end)) continue;
    const raw = smoothWindow(effect.start, effect.end, Math.max(0.05, effect.transition), t);
    if (raw > 0.002) active.push({ effect, k: easeOutCubic(raw) });
  }
  if (active.length === 0) return null;
  active.sort((a, b) => b.k - a.k);
  const lead = active[0];
  // The screen only ever shrinks into its room of 0.45 W × 0.88 H.
  const settledScale = Math.min((0.45 * W) / card.w, (0.88 * H) / card.h, 1);
  const s = 1 + ((Number.isFinite(settledScale) ? settledScale : 1) - 1) * lead.k;
  const [cx, cy] = [card.x + card.w / 2, card.y + card.h / 2];
  const targetX = lead.effect.side === "right" ? 0.74 * W : 0.26 * W;
  const [nx, ny] = [cx + (targetX - cx) * lead.k, cy + (H / 2 - cy) * lead.k];
  return { active, s, tx: nx - cx * s, ty: ny - cy * s, settledScale: Number.isFinite(settledScale) ? settledScale : 1 };
}

/** The region on the moved card, at least 1 × 1. */
function movedRegion(e: Effect, g: PictureGeometry, s: number, tx: number, ty: number): Rect {
  const R = regionRect(e, g);
  return { x: tx + s * R.x, y: ty + s * R.y, w: Math.max(1, s * R.w), h: Math.max(1, s * R.h) };
}

/** Where a region's enlargement goes: its size blown up, fitted and clamped inside the canvas. */
function enlargement(e: Effect, region: Rect, W: number, H: number): Rect {
  const grow = 1 + 3 * clamp01(e.scale);
  const fit = Math.min(1, (0.46 * W) / (region.w * grow), (0.86 * H) / (region.h * grow));
  const [w, h] = [region.w * grow * fit, region.h * grow * fit];
  const clampTo = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
  return { x: clampTo(e.lx * W - w / 2, 0.01 * W, 0.99 * W - w), y: clampTo(e.ly * H - h / 2, 0.01 * H, 0.99 * H - h), w, h };
}

const lerp = (a: number, b: number, k: number) => a + (b - a) * k;

/** Draws each active split's guides and its enlargement growing out of the region, after the card. */
export function drawSplitEffect(
  ctx: Ctx2D,
  split: SplitState,
  geometry: PictureGeometry,
  W: number,
  H: number,
  source: CanvasImageSource,
  cardRadius: number,
  env: RenderEnv,
  hitMap?: Map<string, unknown>,
): void {
  const u = Math.min(W, H);
  for (const { effect: e, k } of split.active) {
    const R = movedRegion(e, geometry, split.s, split.tx, split.ty);
    const E = enlargement(e, R, W, H);
    recordHit({ hitMap }, e, E);
    const box = { x: lerp(R.x, E.x, k), y: lerp(R.y, E.y, k), w: lerp(R.w, E.w, k), h: lerp(R.h, E.h, k) };
    ctx.save();
    ctx.globalAlpha *= k;
    const alpha = ctx.globalAlpha;
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(1.5, 0.003 * u);
    roundRectPath(ctx, R.x, R.y, R.w, R.h, 0.006 * u);
    ctx.stroke();
    ctx.globalAlpha = alpha * 0.7;
    ctx.setLineDash([0.012 * u, 0.008 * u]);
    // The side is the settled enlargement's, so the guides do not swap sides as the box grows.
    const fromLeft = E.x + E.w / 2 < R.x + R.w / 2;
    const [rx, bx] = fromLeft ? [R.x, box.x + box.w] : [R.x + R.w, box.x];
    ctx.beginPath();
    ctx.moveTo(rx, R.y);
    ctx.lineTo(bx, box.y);
    ctx.moveTo(rx, R.y + R.h);
    ctx.lineTo(bx, box.y + box.h);
    ctx.stroke();
    ctx.setLineDash([]);
    ctx.globalAlpha = alpha;
    const radius = Math.min(cardRadius, 0.12 * Math.min(box.w, box.h));
    drawBoxShadow(ctx, env, e, split, geometry, W, H, box, radius, u);
    ctx.save();
    roundRectPath(ctx, box.x, box.y, box.w, box.h, radius);
    ctx.clip();
    drawRegionCopy(ctx, e, geometry, source, box);
    ctx.restore();
    ctx.lineWidth = Math.max(2, 0.004 * u);
    roundRectPath(ctx, box.x, box.y, box.w, box.h, radius);
    ctx.stroke();
    bevelEdge(ctx, roundRectInset(ctx, box, radius));
    ctx.restore();
  }
}

/**
 * The box's shadow. The box grows with every frame of the entrance, so its shadow is the one of
 * the settled enlargement drawn scaled onto the box: one shadow picture, not one per size step.
 */
function drawBoxShadow(
  ctx: Ctx2D,
  env: RenderEnv,
  e: Effect,
  split: SplitState,
  g: PictureGeometry,
  W: number,
  H: number,
  box: Rect,
  radius: number,
  u: number,
): void {
  const settled = enlargement(e, movedRegion(e, g, split.settledScale, 0, 0), W, H);
  if (!(settled.w > 0 && settled.h > 0 && box.w > 0 && box.h > 0)) return;
  const [sx, sy] = [box.w / settled.w, box.h / settled.h];
  ctx.save();
  ctx.translate(box.x, box.y);
  ctx.scale(sx, sy);
  ctx.translate(-settled.x, -settled.y);
  softShadow(
    ctx,
    env,
    settled,
    radius / Math.min(sx, sy),
    1.6 * clamp01(e.strength),
    u,
    0.5 + 2 * clamp01(e.softness),
    2 * clamp01(e.bob),
    e.textColor,
  );
  ctx.restore();
}
