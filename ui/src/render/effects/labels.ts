// Labels that point at a region: the callout pill with its leader, the tooltip card with its
// tail, and the arrow that draws itself onto the spot.
import { easeOutBack, easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { fillGlowText } from "../text/glow";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import { wrapText } from "../text/wrap";
import type { Ctx2D, Rect } from "../types";
import { recordHit, typedText, type EffectCall } from "./drawer";
import { nearestPointIn, pictureMapper, regionRect, unitOf, type Point } from "./geometry";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";
import { curveControl, drawArrowHead, leaderPath, quadPoint, sketchStroke } from "./strokes";

const font = (weight: number, size: number) => fontSpec(weight, size, "manrope");

/** How far along the ray from the centre of a w × h box towards (dx, dy) its edge lies, as a factor of (dx, dy). */
function edgeFactor(w: number, h: number, dx: number, dy: number): number {
  const fx = Math.abs(dx) > 0.001 ? w / 2 / Math.abs(dx) : Infinity;
  const fy = Math.abs(dy) > 0.001 ? h / 2 / Math.abs(dy) : Infinity;
  return Math.min(fx, fy);
}

/** The region's dashed rounded outline, as callout and tooltip draw it. */
function dashedRegion(ctx: Ctx2D, r: Rect, m: number, colour: string, alpha: number): void {
  ctx.save();
  ctx.globalAlpha *= alpha;
  ctx.setLineDash([0.012 * m, 0.008 * m]);
  ctx.lineWidth = Math.max(1, 0.003 * m);
  ctx.strokeStyle = colour;
  roundRectPath(ctx, r.x, r.y, r.w, r.h, 0.012 * m);
  ctx.stroke();
  ctx.restore();
}

export function drawCallout(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env } = call;
  const { weight, pin } = timing;
  const m = unitOf(g);
  const { mapX, mapY } = pictureMapper(g);
  const L = { x: mapX(e.lx), y: mapY(e.ly) };
  const R = regionRect(e, g);
  const x = Math.max(11, 0.042 * m * Math.max(0.4, e.pillSize));
  const y = 0.85 * x;
  const badge = e.badge !== "none" && e.number > 0;
  const plain = e.pillShape === "plain";
  const label = e.text.trim();
  ctx.save();
  ctx.font = font(800, x);
  const j = label ? ctx.measureText(label).width : 0;
  const T = 0.55 * x;
  const P = badge && label ? 0.35 * x : 0;
  const F = (badge ? 2 * y : 0) + j + P + (plain ? 0.3 * x : 2 * T);
  const N = Math.max(2 * y, 1.7 * x);
  const hitW = Math.max(F, 2 * y);
  recordHit(call, e, { x: L.x - hitW / 2, y: L.y - N / 2, w: hitW, h: N });
  ctx.globalAlpha *= Math.min(1, 1.4 * weight);

  const A = nearestPointIn(R, L);
  const k = Math.min(edgeFactor(F, N, A.x - L.x, A.y - L.y), 1);
  const S = { x: L.x + (A.x - L.x) * k, y: L.y + (A.y - L.y) * k };
  const q = easeOutCubic(clamp01((pin - 0.15) / 0.55));
  if (e.leader !== "none") {
    const scale = Math.max(0.6, e.pillSize);
    ctx.save();
    ctx.strokeStyle = e.color;
    ctx.fillStyle = e.color;
    ctx.lineWidth = Math.max(1.5, 0.004 * m * scale);
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    const done = leaderPath(ctx, e.leader, S, A, q);
    ctx.stroke();
    if (e.arrowHead && done) {
      drawArrowHead(ctx, A, e.leader === "elbow" ? { x: A.x, y: S.y } : S, Math.max(6, 0.02 * m * scale));
    } else if (e.outline && q > 0.95) {
      const k2 = Math.max(0, easeOutBack(clamp01((pin - 0.7) / 0.3)));
      ctx.beginPath();
      ctx.arc(A.x, A.y, Math.max(3, 0.008 * m) * k2, 0, 2 * Math.PI);
      ctx.fill();
      ctx.globalAlpha *= 0.5;
      ctx.lineWidth = Math.max(1.5, 0.003 * m);
      ctx.beginPath();
      ctx.arc(A.x, A.y, Math.max(6, 0.02 * m) * k2, 0, 2 * Math.PI);
      ctx.stroke();
    }
    ctx.restore();
  }
  if (e.outline) dashedRegion(ctx, R, m, e.color, 0.55 * q);

  const pop = easeOutBack(clamp01(pin / 0.35));
  ctx.translate(L.x, L.y);
  ctx.scale(pop, pop);
  ctx.translate(-L.x, -L.y);
  const pill = { x: L.x - F / 2, y: L.y - N / 2, w: F, h: N };
  if (!plain) {
    const radius = e.pillShape === "pill" ? N / 2 : e.pillShape === "rounded" ? 0.22 * N : 0.06 * N;
    softShadow(ctx, env, pill, radius, 0.8, m, 1, 0.8);
    ctx.fillStyle = e.color;
    roundRectPath(ctx, pill.x, pill.y, pill.w, pill.h, radius);
    ctx.fill();
    bevelEdge(ctx, roundRectInset(ctx, pill, radius));
  }
  const disc = plain ? e.color : e.textColor;
  const digits = plain ? e.textColor : e.color;
  const drawBadge = (pen: number) => {
    ctx.fillStyle = disc;
    ctx.beginPath();
    ctx.arc(pen + y, L.y, 0.82 * y, 0, 2 * Math.PI);
    ctx.fill();
    ctx.font = font(800, 0.92 * x);
    ctx.textAlign = "center";
    fillGlowText(ctx, String(e.number), pen + y, L.y + 0.04 * x, digits, 0, "#141414", 0, 0.92 * x);
  };
  ctx.textBaseline = "middle";
  let pen = pill.x + (plain ? 0.15 * x : T);
  if (badge && e.badge === "left") {
    drawBadge(pen);
    pen += 2 * y + P;
  }
  if (label) {
    ctx.font = font(800, x);
    ctx.textAlign = "left";
    const shown = typedText(label, clamp01((pin - 0.2) / 0.5));
    // Plain labels stand on the picture itself, so they get an outline and a shadow.
    if (shown)
      fillGlowText(
        ctx,
        shown,
        pen,
        L.y + 0.03 * x,
        plain ? e.color : e.textColor,
        plain ? 0.5 : 0,
        "#141414",
        plain ? 0.5 : 0,
        x,
      );
    pen += j + P;
  }
  if (badge && e.badge === "right") drawBadge(pen);
  ctx.restore();
}

export function drawTooltip(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env, t } = call;
  const { weight, pin } = timing;
  const m = unitOf(g);
  const { mapX, mapY } = pictureMapper(g);
  const L = { x: mapX(e.lx), y: mapY(e.ly) };
  const R = regionRect(e, g);
  const s = Math.max(0.5, e.pillSize);
  const E = Math.max(11, 0.036 * m * s);
  const B = Math.max(9, 0.028 * m * s);
  const j = 0.7 * E;
  const T = 0.5 * m * s;
  ctx.save();
  const title = e.text.trim();
  ctx.font = font(800, E);
  const titleW = title ? Math.min(T, ctx.measureText(title).width) : 0;
  ctx.font = font(600, B);
  const body = e.body.trim();
  const lines = body ? wrapText(ctx, body, T) : [];
  const O = lines.reduce((w, line) => Math.max(w, ctx.measureText(line).width), 0);
  const cw = Math.max(titleW, O) + 2 * j;
  const ch = 2 * j + (title ? 1.25 * E : 0) + lines.length * 1.35 * B + (title && lines.length ? 0.3 * B : 0);
  recordHit(call, e, { x: L.x - cw / 2, y: L.y - ch / 2, w: cw, h: ch });
  const radius = e.pillShape === "square" ? 0.2 * E : e.pillShape === "pill" ? 1.2 * E : 0.55 * E;
  ctx.globalAlpha *= Math.min(1, 1.4 * weight);

  const A = nearestPointIn(R, L);
  const theta = Math.atan2(A.y - L.y, A.x - L.x);
  const [cos, sin] = [Math.cos(theta), Math.sin(theta)];
  const K = Math.min(
    Math.abs(cos) > 0.001 ? cw / 2 / Math.abs(cos) : Infinity,
    Math.abs(sin) > 0.001 ? ch / 2 / Math.abs(sin) : Infinity,
  );
  const H = Math.min(1.1 * E, Math.max(0, Math.hypot(A.x - L.x, A.y - L.y) - K));

  const dy = Math.sin((t - e.start) * 2.4) * 0.15 * E * clamp01(e.bob);
  const pop = easeOutBack(clamp01(pin / 0.45));
  // Drawn about the label point, floated and popped; the card is centred on the origin.
  ctx.translate(L.x, L.y + dy);
  ctx.scale(pop, pop);
  const card = { x: -cw / 2, y: -ch / 2, w: cw, h: ch };
  softShadow(ctx, env, card, radius, 0.9, m, 1.1, 0.9);
  ctx.fillStyle = e.color;
  roundRectPath(ctx, card.x, card.y, card.w, card.h, radius);
  ctx.fill();
  if (H > 1) {
    const [ex, ey] = [K * cos, K * sin];
    const half = 0.45 * E;
    ctx.beginPath();
    ctx.moveTo(ex - sin * half, ey + cos * half);
    ctx.lineTo((K + H) * cos, (K + H) * sin);
    ctx.lineTo(ex + sin * half, ey - cos * half);
    ctx.closePath();
    ctx.fill();
  }
  bevelEdge(ctx, roundRectInset(ctx, card, radius));
  if (e.outline) dashedRegion(ctx, { x: R.x - L.x, y: R.y - L.y, w: R.w, h: R.h }, m, e.color, 0.6);

  const u = clamp01((pin - 0.25) / 0.6);
  ctx.textBaseline = "top";
  ctx.textAlign = "left";
  let top = card.y + j;
  if (title) {
    ctx.font = font(800, E);
    const shown = typedText(title, clamp01(1.6 * u));
    if (shown) fillGlowText(ctx, shown, card.x + j, top, e.textColor, 0, "#141414", 0, E);
    top += 1.25 * E + (lines.length ? 0.3 * B : 0);
  }
  ctx.font = font(600, B);
  lines.forEach((line, i) => {
    const a = clamp01((u - 0.3 - 0.12 * i) / 0.5);
    if (!(a > 0)) return;
    ctx.save();
    ctx.globalAlpha *= a;
    fillGlowText(ctx, line, card.x + j + (1 - a) * 0.6 * B, top + i * 1.35 * B, e.textColor, 0, "#141414", 0, B);
    ctx.restore();
  });
  ctx.restore();
}

export function drawArrow(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, t } = call;
  const { weight, pin } = timing;
  const m = unitOf(g);
  const { mapX, mapY } = pictureMapper(g);
  const tail0 = { x: mapX(e.lx), y: mapY(e.ly) };
  const head0 = nearestPointIn(regionRect(e, g), tail0);
  const j = Math.max(2.5, e.size * m);
  const T = 4.2 * j;
  recordHit(call, e, { x: tail0.x - 2.5 * j, y: tail0.y - 2.5 * j, w: 5 * j, h: 5 * j });
  const distance = Math.hypot(head0.x - tail0.x, head0.y - tail0.y);
  // A tail on the region's edge has no direction to point in.
  if (!(distance >= 1)) return;
  const [ux, uy] = [(head0.x - tail0.x) / distance, (head0.y - tail0.y) / distance];
  const theta = Math.atan2(uy, ux);
  const d = Math.sin((t - e.start) * 7) * 1.6 * j * clamp01(e.bob);
  const tail = { x: tail0.x + ux * d, y: tail0.y + uy * d };
  const head = { x: head0.x + ux * d, y: head0.y + uy * d };
  const q = easeOutCubic(clamp01(pin / 0.7));
  const reach = Math.max(0, distance - 0.8 * T) / distance;
  ctx.save();
  ctx.globalAlpha *= Math.min(1, 1.4 * weight);
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  const along = (f: number): Point => ({ x: tail.x + (head.x - tail.x) * f, y: tail.y + (head.y - tail.y) * f });
  if (e.style === "sketch") {
    const shaft = Array.from({ length: 21 }, (_, i) => along((reach * i) / 20));
    sketchStroke(ctx, shaft, j, e.color, 5, distance * reach * q, 2);
    if (q > 0.85) {
      const k = clamp01((q - 0.85) / 0.15);
      for (const [angle, seed] of [
        [theta + 0.5, 10],
        [theta - 0.5, 12],
      ]) {
        const barb = { x: head.x - T * k * Math.cos(angle), y: head.y - T * k * Math.sin(angle) };
        sketchStroke(ctx, [head, barb], j, e.color, seed, T * k, 2);
      }
    }
    ctx.restore();
    return;
  }
  ctx.shadowColor = "rgba(0,0,0,0.3)";
  ctx.shadowBlur = 1.6 * j;
  ctx.shadowOffsetY = 0.5 * j;
  ctx.strokeStyle = e.color;
  ctx.fillStyle = e.color;
  ctx.lineWidth = j;
  ctx.beginPath();
  ctx.moveTo(tail.x, tail.y);
  if (e.style === "curve") {
    const c = curveControl(tail, head);
    const n = Math.round(24 * q);
    let last = tail;
    for (let i = 1; i <= n; i++) {
      last = quadPoint(tail, c, head, (reach * i) / 24);
      ctx.lineTo(last.x, last.y);
    }
    ctx.stroke();
    if (q >= 0.999) drawArrowHead(ctx, head, last, T);
  } else {
    const end = along(reach * q);
    ctx.lineTo(end.x, end.y);
    ctx.stroke();
    if (q >= 0.999) drawArrowHead(ctx, head, tail, T);
  }
  ctx.restore();
}
