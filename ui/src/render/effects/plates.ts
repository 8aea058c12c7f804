// Plates that stay put on the screen: a lower third (a name plate sliding out from an accent bar)
// and a steps pill ("Step" n "of" N with a segmented progress bar).
import { easeOutBack, easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { fillGlowText } from "../text/glow";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import type { Ctx2D, Rect } from "../types";
import { recordHit, type FrameCall } from "./drawer";
import { frostedPlate } from "./picture";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";
import { colourLightness, plateRadius } from "./shapes";

const font = (weight: number, size: number) => fontSpec(weight, size, "manrope");
const text = (ctx: Ctx2D, s: string, x: number, y: number, colour: string, size: number) =>
  fillGlowText(ctx, s, x, y, colour, 0, "#141414", 0, size);

export interface LowerThirdLayout {
  /** The bar, the gap and the plate together: the hit rectangle. */
  whole: Rect;
  /** The plate at rest. */
  plate: Rect;
  bar: { x: number; width: number };
  name: string;
  role: string;
  /** Name and role sizes, the plate's padding. */
  b: number;
  u: number;
  g: number;
}

export function lowerThirdLayout(ctx: Ctx2D, e: Effect, W: number, H: number): LowerThirdLayout {
  const c = Math.min(W, H);
  const s = Math.max(0.5, e.pillSize);
  const [b, u] = [0.05 * c * s, 0.03 * c * s];
  const g = 0.75 * b;
  const name = e.text.trim();
  const role = (e.body.split(/\r?\n/)[0] ?? "").trim();
  const E = Math.max(3, 0.011 * c * s);
  const gap = 0.45 * b;
  ctx.font = font(800, b);
  const nameW = name ? ctx.measureText(name).width : 0;
  ctx.font = font(600, u);
  const roleW = role ? ctx.measureText(role).width : 0;
  const j = Math.max(nameW, roleW) + 2 * g;
  const T = 1.4 * g + (name ? 1.15 * b : 0) + (role ? 1.35 * u : 0) + (name && role ? 0.25 * u : 0);
  const total = E + gap + j;
  const whole = { x: e.lx * W - total / 2, y: e.ly * H - T / 2, w: total, h: T };
  const right = e.side === "right";
  const plate = { x: right ? whole.x : whole.x + E + gap, y: whole.y, w: j, h: T };
  return { whole, plate, bar: { x: right ? whole.x + j + gap : whole.x, width: E }, name, role, b, u, g };
}

export function drawLowerThird(ctx: Ctx2D, e: Effect, call: FrameCall): void {
  const { env, W, H, timing } = call;
  const { weight, pin } = timing;
  const c = Math.min(W, H);
  ctx.save();
  const L = lowerThirdLayout(ctx, e, W, H);
  recordHit(call, e, L.whole);
  const { plate, b, u, g } = L;
  const right = e.side === "right";
  const ease = easeOutCubic(weight);
  const k1 = Math.min(easeOutBack(clamp01(pin / 0.32)), ease);
  const k2 = Math.min(easeOutCubic(clamp01((pin - 0.14) / 0.5)), ease);
  const k3 = Math.min(clamp01((pin - 0.4) / 0.45), ease);
  ctx.globalAlpha *= Math.min(1, 1.8 * weight);
  const dark = colourLightness(e.textColor) > 0.5;
  const radius = plateRadius(e.pillShape, plate.h, b);
  // The plate slides out from behind the bar, seen only on its own side of it.
  const slid = { ...plate, x: plate.x + (right ? 1 : -1) * plate.w * (1 - k2) };
  ctx.save();
  const side = plate.w + 0.06 * c;
  ctx.beginPath();
  ctx.rect(right ? plate.x + plate.w - side : plate.x, plate.y - 0.06 * c, side, plate.h + 0.12 * c);
  ctx.clip();
  softShadow(ctx, env, slid, radius, 0.75, c, 1.1, 0.8);
  const path = () => roundRectPath(ctx, slid.x, slid.y, slid.w, slid.h, radius);
  if (e.outline) frostedPlate(ctx, env, slid, dark, c, path);
  else {
    path();
    ctx.fillStyle = dark ? "rgba(17,17,17,0.92)" : "rgba(255,255,255,0.95)";
    ctx.fill();
  }
  bevelEdge(ctx, roundRectInset(ctx, slid, radius));
  ctx.textAlign = "left";
  ctx.textBaseline = "top";
  const base = ctx.globalAlpha;
  let y = slid.y + 0.7 * g;
  if (L.name) {
    ctx.globalAlpha = base * k3;
    ctx.font = font(800, b);
    text(ctx, L.name, slid.x + g + (1 - k3) * 0.35 * b, y, e.textColor, b);
    y += 1.15 * b + 0.25 * u;
  }
  const a = clamp01((k3 - 0.25) / 0.75);
  if (L.role && a > 0) {
    ctx.globalAlpha = base * a * 0.72;
    ctx.font = font(600, u);
    text(ctx, L.role, slid.x + g + (1 - a) * 0.5 * u, y, e.textColor, u);
  }
  ctx.restore();
  const barH = plate.h * k1;
  if (barH > 0) {
    roundRectPath(ctx, L.bar.x, plate.y + (plate.h - barH) / 2, L.bar.width, barH, L.bar.width / 2);
    ctx.fillStyle = e.color;
    ctx.fill();
  }
  ctx.restore();
}

export interface StepsLayout {
  card: Rect;
  /** Step n of N. */
  n: number;
  N: number;
  label: string;
  b: number;
  u: number;
  /** The number disc's diameter. */
  disc: number;
  stepW: number;
  ofText: string;
  ofW: number;
  /** The progress bar's height. */
  F: number;
}

export function stepsLayout(ctx: Ctx2D, e: Effect, W: number, H: number): StepsLayout {
  const c = Math.min(W, H);
  const s = Math.max(0.5, e.pillSize);
  const b = 0.03 * c * s;
  const u = 0.8 * b;
  const N = Math.min(20, Math.max(1, Math.round(e.count) || 1));
  const n = Math.min(N, Math.max(1, Math.round(e.number) || 1));
  const label = e.text.trim();
  const disc = 1.5 * b;
  const ofText = `of ${N}`;
  ctx.font = font(800, b);
  const stepW = ctx.measureText("Step").width;
  ctx.font = font(600, 0.9 * b);
  const ofW = ctx.measureText(ofText).width;
  ctx.font = font(600, 0.95 * b);
  const labelW = label ? ctx.measureText(label).width : 0;
  const row = disc + 0.5 * b + stepW + 0.3 * b + ofW + (label ? 1.1 * b : 0) + labelW;
  const F = Math.max(3, 0.22 * b);
  const [cw, ch] = [2 * u + Math.max(row, N * 0.9 * b), 1.2 * u + disc + 0.55 * b + F];
  return { card: { x: e.lx * W - cw / 2, y: e.ly * H - ch / 2, w: cw, h: ch }, n, N, label, b, u, disc, stepW, ofText, ofW, F };
}

export function drawSteps(ctx: Ctx2D, e: Effect, call: FrameCall): void {
  const { env, W, H, timing } = call;
  const { weight, pin } = timing;
  const c = Math.min(W, H);
  ctx.save();
  const L = stepsLayout(ctx, e, W, H);
  recordHit(call, e, L.card);
  const { b, u, disc, F } = L;
  // Drops in from above and leaves upward.
  const drop = -(1 - Math.min(easeOutBack(clamp01(pin / 0.5)), easeOutCubic(weight))) * 1.4 * L.card.h;
  const card = { ...L.card, y: L.card.y + drop };
  ctx.globalAlpha *= Math.min(1, 1.8 * weight);
  const frosted = e.outline;
  const radius = plateRadius(e.pillShape, card.h, b);
  softShadow(ctx, env, card, radius, 0.8, c, 1.1, 0.8);
  const path = () => roundRectPath(ctx, card.x, card.y, card.w, card.h, radius);
  if (frosted) frostedPlate(ctx, env, card, colourLightness(e.textColor) > 0.5, c, path);
  else {
    path();
    ctx.fillStyle = e.color;
    ctx.fill();
  }
  bevelEdge(ctx, roundRectInset(ctx, card, radius));
  const rowY = card.y + 0.6 * u + disc / 2;
  let pen = card.x + u;
  ctx.textBaseline = "middle";
  const pop = easeOutBack(clamp01((pin - 0.15) / 0.4));
  if (pop > 0.001) {
    const [dx, r] = [pen + disc / 2, disc / 2];
    ctx.save();
    ctx.translate(dx, rowY);
    ctx.scale(pop, pop);
    ctx.beginPath();
    ctx.arc(0, 0, r, 0, 2 * Math.PI);
    ctx.fillStyle = frosted ? e.color : e.textColor;
    ctx.fill();
    ctx.textAlign = "center";
    ctx.font = font(800, 0.95 * b);
    const numberColour = frosted ? (colourLightness(e.color) > 0.5 ? "#141414" : "#ffffff") : e.color;
    text(ctx, String(L.n), 0, 0.04 * b, numberColour, 0.95 * b);
    ctx.restore();
  }
  pen += disc + 0.5 * b;
  ctx.textAlign = "left";
  ctx.font = font(800, b);
  text(ctx, "Step", pen, rowY + 0.02 * b, e.textColor, b);
  pen += L.stepW + 0.3 * b;
  const base = ctx.globalAlpha;
  ctx.globalAlpha = base * 0.55;
  ctx.font = font(600, 0.9 * b);
  text(ctx, L.ofText, pen, rowY, e.textColor, 0.9 * b);
  pen += L.ofW;
  if (L.label) {
    ctx.globalAlpha = base * 0.3;
    ctx.beginPath();
    ctx.arc(pen + 0.55 * b, rowY, 0.09 * b, 0, 2 * Math.PI);
    ctx.fillStyle = e.textColor;
    ctx.fill();
    ctx.globalAlpha = base;
    ctx.font = font(600, 0.95 * b);
    text(ctx, L.label, pen + 1.1 * b, rowY, e.textColor, 0.95 * b);
  }
  // The bar: segments before n full, segment n filling, later ones empty.
  const gap = Math.max(2, 0.18 * b);
  const barY = card.y + card.h - 0.6 * u - F;
  const segW = (card.w - 2 * u - (L.N - 1) * gap) / L.N;
  const filling = easeOutCubic(clamp01((pin - 0.45) / 0.55));
  for (let i = 1; i <= L.N; i++) {
    const x = card.x + u + (i - 1) * (segW + gap);
    ctx.globalAlpha = base * 0.18;
    roundRectPath(ctx, x, barY, segW, F, F / 2);
    ctx.fillStyle = e.textColor;
    ctx.fill();
    if (i > L.n) continue;
    const fillW = i < L.n ? segW : Math.min(segW, Math.max(F, filling * segW));
    ctx.globalAlpha = base;
    roundRectPath(ctx, x, barY, fillW, F, F / 2);
    ctx.fillStyle = i === L.n && frosted ? e.color : e.textColor;
    ctx.fill();
  }
  ctx.restore();
}
