// Regions that move: a rock, a card flip, squash and stretch, a dying shake and a resolve from
// blur. Those that leave their place show a blurred socket there.
import { easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { roundRectPath } from "../text/path";
import type { Ctx2D } from "../types";
import type { EffectCall } from "./drawer";
import { regionRect, unitOf } from "./geometry";
import { drawLiftedCopy, drawSocket, scaledAbout } from "./lift";
import { clipToPicture, drawRegionCopy } from "./picture";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";
import { linearWeight } from "./timing";

const clampRound = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Math.round(v)));
/** x mod y in [0, y), also for negative x. */
const mod = (x: number, y: number) => x - Math.floor(x / y) * y;

export function drawWiggle(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env, source, t } = call;
  const weight = timing.weight;
  const m = unitOf(g);
  const wave = Math.sin(2 * Math.PI * (1.5 + 4 * clamp01(e.bob)) * (t - e.start));
  const angle = wave * 0.05 * clamp01(e.scale) * weight;
  const R = regionRect(e, g);
  const card = scaledAbout(R, 1 + 0.06 * weight + 0.01 * Math.abs(wave));
  const r = 0.008 * m;
  const [cx, cy] = [R.x + R.w / 2, R.y + R.h / 2];
  ctx.save();
  clipToPicture(ctx, g);
  ctx.translate(cx, cy);
  ctx.rotate(angle);
  ctx.translate(-cx, -cy);
  softShadow(ctx, env, card, r, 1.3 * clamp01(e.strength) * weight, m, 1.1, 0.9);
  ctx.save();
  roundRectPath(ctx, card.x, card.y, card.w, card.h, r);
  ctx.clip();
  drawRegionCopy(ctx, e, g, source, card);
  ctx.restore();
  ctx.globalAlpha *= weight;
  bevelEdge(ctx, roundRectInset(ctx, card, r));
  ctx.restore();
}

/** The region turns over: back face first, front face as the weight rises, back again before the end. */
export function drawFlip(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, env, source, t } = call;
  const m = unitOf(g);
  const a = (1 - easeOutCubic(linearWeight(e, t))) * Math.PI;
  const [c, s] = [Math.cos(a), Math.sin(a)];
  const vertical = e.direction === "up" || e.direction === "down";
  const r = 0.008 * m;
  const R = regionRect(e, g);
  ctx.save();
  clipToPicture(ctx, g);
  drawSocket(ctx, e, call, R, Math.max(s, c < 0 ? 1 : 0));
  const [cx, cy] = [R.x + R.w / 2, R.y + R.h / 2];
  const [turn, squeeze] = [Math.max(0.02, Math.abs(c)), 1 - 0.12 * s];
  ctx.translate(cx, cy);
  if (vertical) ctx.scale(squeeze, turn);
  else ctx.scale(turn, squeeze);
  ctx.translate(-cx, -cy);
  softShadow(ctx, env, R, r, 1.5 * clamp01(e.strength) * s, m, 1.1, 1 + s);
  ctx.save();
  roundRectPath(ctx, R.x, R.y, R.w, R.h, r);
  if (c < 0) {
    ctx.fillStyle = e.color;
    ctx.fill();
    const sheen = ctx.createLinearGradient(R.x, R.y, R.x + R.w, R.y + R.h);
    sheen.addColorStop(0, "rgba(255,255,255,0.18)");
    sheen.addColorStop(1, "rgba(255,255,255,0)");
    ctx.fillStyle = sheen;
    ctx.fill();
  } else {
    ctx.clip();
    drawRegionCopy(ctx, e, g, source, R);
  }
  ctx.restore();
  ctx.globalAlpha *= s;
  bevelEdge(ctx, roundRectInset(ctx, R, r));
  ctx.restore();
}

/** Squash and stretch about the region's bottom centre, `count` decaying beats over the span. */
export function drawElastic(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, t } = call;
  const n = clampRound(e.count, 1, 6);
  const P = Math.max(0.1, e.end - e.start) / n;
  const f = mod(t - e.start, P) / P;
  const u = Math.exp(-4 * f) * Math.sin(3 * Math.PI * f);
  const k = 0.25 * clamp01(e.scale) * timing.weight;
  const R = regionRect(e, g);
  const [bx, by] = [R.x + R.w / 2, R.y + R.h];
  ctx.save();
  clipToPicture(ctx, g);
  drawSocket(ctx, e, call, R, 2.5 * Math.abs(u));
  ctx.translate(bx, by);
  ctx.scale(1 + k * u, 1 - 0.7 * k * u);
  ctx.translate(-bx, -by);
  drawLiftedCopy(ctx, e, call, R, 1.6 * clamp01(e.strength) * Math.abs(u), 0.8, 2.5 * Math.abs(u));
  ctx.restore();
}

/** How long a jolt shakes: it stops after this many seconds however long it lasts. */
export const joltSeconds = (e: Pick<Effect, "start" | "end">): number => Math.min(0.7, Math.max(0.2, 0.8 * (e.end - e.start)));

export function drawJolt(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, t } = call;
  const m = unitOf(g);
  const p = clamp01((t - e.start) / joltSeconds(e));
  const n = clampRound(e.count, 1, 8);
  const u = (1 - p) * (1 - p);
  const offset = clamp01(e.scale) * 0.035 * m * Math.sin(2 * Math.PI * n * p) * u;
  const R = regionRect(e, g);
  const card = { ...R, x: R.x + offset };
  ctx.save();
  clipToPicture(ctx, g);
  drawSocket(ctx, e, call, R, u);
  drawLiftedCopy(ctx, e, call, card, 1.2 * clamp01(e.strength) * u, 0.8, u);
  if (e.outline && u > 0.01) {
    ctx.globalAlpha *= 0.35 * u;
    ctx.fillStyle = e.color;
    roundRectPath(ctx, card.x, card.y, card.w, card.h, 0.008 * m);
    ctx.fill();
  }
  ctx.restore();
}

export function drawBlurIn(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, source, t } = call;
  const m = unitOf(g);
  const d = linearWeight(e, t);
  const h = easeOutCubic(d);
  const b = (1 - h) * 0.02 * m;
  const R = regionRect(e, g);
  const card = scaledAbout(R, 1 + 0.35 * clamp01(e.scale) * (1 - h));
  ctx.save();
  clipToPicture(ctx, g);
  drawSocket(ctx, e, call, R, 1 - h);
  ctx.globalAlpha *= Math.sqrt(d);
  roundRectPath(ctx, card.x, card.y, card.w, card.h, 0.008 * m);
  ctx.clip();
  if (b > 0.3) ctx.filter = `blur(${b.toFixed(1)}px)`;
  drawRegionCopy(ctx, e, g, source, card);
  ctx.restore();
}
