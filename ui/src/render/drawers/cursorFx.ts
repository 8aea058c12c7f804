// The effects that ride along with the pointer. Each is a pure function of the track and the
// time: particles come from hashes of their index, never from a stored list.
import { withAlphaClamped as withAlpha } from "../../base/alpha";
import { easeOutCubic } from "../../base/easing";
import { clamp01, smoothstep } from "../../base/math";
import type { CursorFx, CursorFxKey } from "../../model/cursorFx";
import { pointerAt, prefixLength } from "../camera/pointer";
import type { Ctx2D, PointerClick, PointerTrack } from "../types";

export const cursorFxCatalogue: readonly { key: CursorFxKey; label: string; hint: string }[] = [
  { key: "comet", label: "Comet", hint: "A glowing trail behind the pointer." },
  { key: "halo", label: "Halo", hint: "A soft glow around the pointer, optionally breathing." },
  { key: "spotlight", label: "Spotlight", hint: "Darkens the screen except a soft circle around the pointer." },
  { key: "ring", label: "Ring", hint: "A thin ring that travels with the pointer and tightens on click." },
  { key: "echo", label: "Echo", hint: "Ghost copies of the pointer trail behind it while it moves." },
  { key: "sparkles", label: "Sparkles", hint: "Little stars spill off the pointer as it moves." },
  { key: "shadow", label: "Shadow", hint: "A soft pool of shadow under the pointer, for depth." },
  { key: "ripple", label: "Click ripple", hint: "A ring expands from every click." },
  { key: "burst", label: "Click burst", hint: "Particles fly out of every click." },
  { key: "grow", label: "Click grow", hint: "The pointer bumps up in size on each click." },
];

export interface CursorFxFrame {
  track: PointerTrack;
  /** Video seconds. */
  t: number;
  /** Picture pixels to canvas pixels through the zoom. */
  mapX(x: number): number;
  mapY(y: number): number;
  /** Canvas pixels per picture pixel. */
  k: number;
  /** The nominal pointer size in canvas pixels, without the click grow. */
  size: number;
  card: { x: number; y: number; w: number; h: number };
  /** The accent colour. */
  color: string;
}

export type CursorStamp = (x: number, y: number) => void;
export type EchoCopy = (x: number, y: number, alpha: number, scale: number) => void;

// Their own noise, so the particles keep the places they were designed with.
const fxHash = (n: number): number => {
  const v = Math.sin(n * 127.1 + 311.7) * 43758.5453;
  return v - Math.floor(v);
};
const easeOutQuint = (x: number): number => 1 - (1 - clamp01(x)) ** 5;
const backOut = (x: number): number => {
  const u = clamp01(x) - 1;
  return 1 + 2.7 * u * u * u + 1.7 * u * u;
};
const TAU = Math.PI * 2;

/** Canvas position of the pointer at `time`, or null on an empty track. */
function mappedAt(frame: CursorFxFrame, time: number): [number, number] | null {
  const p = pointerAt(frame.track, time);
  return p ? [frame.mapX(p.x), frame.mapY(p.y)] : null;
}

function fillCircle(ctx: Ctx2D, x: number, y: number, r: number, style: string | CanvasGradient): void {
  ctx.fillStyle = style;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, TAU);
  ctx.fill();
}

function strokeCircle(ctx: Ctx2D, x: number, y: number, r: number, style: string, width: number): void {
  ctx.strokeStyle = style;
  ctx.lineWidth = width;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, TAU);
  ctx.stroke();
}

/** A radial gradient at (x, y) from r0 to r1 with its stops as [offset, colour]. */
function radial(ctx: Ctx2D, x: number, y: number, r0: number, r1: number, stops: [number, string][]): CanvasGradient {
  const g = ctx.createRadialGradient(x, y, r0, x, y, r1);
  for (const [offset, colour] of stops) g.addColorStop(offset, colour);
  return g;
}

/** The clicks with time in [from, to], with their list indices; the list is in time order. */
function clicksBetween(clicks: readonly PointerClick[], from: number, to: number): [PointerClick, number][] {
  const lo = prefixLength(clicks.length, (i) => clicks[i].t < from);
  const out: [PointerClick, number][] = [];
  for (let i = lo; i < clicks.length && clicks[i].t <= to; i++) out.push([clicks[i], i]);
  return out;
}

/** The largest 1 − age / window over the clicks of age in [0, window]; 0 when none. */
export function clickPulse(track: PointerTrack, t: number, window: number): number {
  let best = 0;
  for (const [c] of clicksBetween(track.clicks, t - window, t)) best = Math.max(best, 1 - (t - c.t) / window);
  return best;
}

/** The pointer's size factor: an overshoot in 0.1 s after a click, settled by 0.42 s. */
export function clickGrowFactor(fx: CursorFx, track: PointerTrack, t: number): number {
  if (!fx.grow.on) return 1;
  let bump = 0;
  for (const [c] of clicksBetween(track.clicks, t - 0.42, t)) {
    const a = t - c.t;
    bump = Math.max(bump, a < 0.1 ? backOut(a / 0.1) : 1 - smoothstep((a - 0.1) / 0.32));
  }
  return 1 + bump * 0.55 * clamp01(fx.grow.amount);
}

/** Canvas pixels per second over the last 0.06 s; 0 when either position is missing. */
export function pointerSpeed(frame: CursorFxFrame): number {
  const a = pointerAt(frame.track, frame.t);
  const b = pointerAt(frame.track, Math.max(0, frame.t - 0.06));
  if (!a || !b) return 0;
  return (Math.hypot(a.x - b.x, a.y - b.y) * frame.k) / 0.06;
}

function spotlight(ctx: Ctx2D, fx: CursorFx["spotlight"], frame: CursorFxFrame, px: number, py: number): void {
  const { card } = frame;
  const R = Math.max(20, fx.radius * Math.min(card.w, card.h));
  const inner = Math.max(0.05, 1 - clamp01(fx.softness));
  const dark = clamp01(fx.darkness);
  const stops: [number, string][] = [
    [0, "rgba(0,0,0,0)"],
    [inner, "rgba(0,0,0,0)"],
  ];
  for (let i = 1; i <= 6; i++)
    stops.push([inner + ((1 - inner) * i) / 6, `rgba(0,0,0,${(dark * smoothstep(i / 6)).toFixed(3)})`]);
  ctx.fillStyle = radial(ctx, px, py, 0, R, stops);
  ctx.fillRect(card.x, card.y, card.w, card.h);
  const light = radial(ctx, px, py, 0, R * inner, [
    [0, "rgba(255,255,255,0.08)"],
    [1, "rgba(255,255,255,0)"],
  ]);
  fillCircle(ctx, px, py, R * inner, light);
}

function halo(ctx: Ctx2D, fx: CursorFx["halo"], frame: CursorFxFrame, px: number, py: number): void {
  const pulse = fx.pulse ? 1 + Math.sin(frame.t * 2.6) * 0.08 : 1;
  const R = Math.max(8, fx.size * frame.size * 2.2 * pulse);
  const o = clamp01(fx.opacity);
  const A = frame.color;
  const glow = radial(ctx, px, py, 0, R, [
    [0, withAlpha(A, 0.42 * o)],
    [0.35, withAlpha(A, 0.28 * o)],
    [0.7, withAlpha(A, 0.1 * o)],
    [1, withAlpha(A, 0)],
  ]);
  fillCircle(ctx, px, py, R, glow);
  strokeCircle(ctx, px, py, 0.62 * R, `rgba(255,255,255,${(0.22 * o).toFixed(3)})`, 1);
}

const COMET_SEGMENTS = 36;

function comet(ctx: Ctx2D, fx: CursorFx["comet"], frame: CursorFxFrame): void {
  const L = 0.08 + clamp01(fx.length) * 0.5;
  const points: [number, number][] = [];
  for (let j = 0; j <= COMET_SEGMENTS; j++) {
    const p = mappedAt(frame, Math.max(0, frame.t - L * (1 - j / COMET_SEGMENTS)));
    if (!p) return;
    points.push(p);
  }
  let travel = 0;
  for (let j = 1; j <= COMET_SEGMENTS; j++)
    travel += Math.hypot(points[j][0] - points[j - 1][0], points[j][1] - points[j - 1][1]);
  const S = frame.size;
  if (travel < 0.3 * S) return;
  const h = clamp01((travel - 0.3 * S) / (1.5 * S));
  const w = Math.max(2, fx.width * S * 0.5);
  const g = clamp01(fx.glow);
  const A = frame.color;
  const segment = (j: number, width: number, colour: string) => {
    ctx.lineWidth = width;
    ctx.strokeStyle = colour;
    ctx.beginPath();
    ctx.moveTo(points[j - 1][0], points[j - 1][1]);
    ctx.lineTo(points[j][0], points[j][1]);
    ctx.stroke();
  };
  ctx.globalAlpha *= h;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  const passes: [number, (e: number) => number][] = [
    [3.4, (e) => 0.1 * g * e],
    [1.9, (e) => 0.32 * e],
    [1, (e) => 0.9 * e],
  ];
  for (const [factor, alpha] of passes)
    for (let j = 1; j <= COMET_SEGMENTS; j++) {
      const e = smoothstep(j / COMET_SEGMENTS);
      segment(j, Math.max(0.5, w * factor * e), withAlpha(A, alpha(e)));
    }
  for (let j = 26; j <= COMET_SEGMENTS; j++) {
    const x = (j - 25) / 11;
    segment(j, Math.max(0.5, w * 0.45 * x), `rgba(255,255,255,${(0.6 * x).toFixed(3)})`);
  }
  const [hx, hy] = points[COMET_SEGMENTS];
  const head = radial(ctx, hx, hy, 0, 2.2 * w, [
    [0, withAlpha(A, 0.45 * g)],
    [1, withAlpha(A, 0)],
  ]);
  fillCircle(ctx, hx, hy, 2.2 * w, head);
}

const SPARK_LIFE = 0.7;

function sparkles(ctx: Ctx2D, fx: CursorFx["sparkles"], frame: CursorFxFrame): void {
  const { t, k } = frame;
  const S = frame.size;
  const A = frame.color;
  const n = Math.min(40, Math.max(4, Math.round(4 + clamp01(fx.amount) * 36)));
  const r0 = Math.max(2, fx.size * S * 0.3);
  for (let c = 0; c < n; c++) {
    const d = fxHash(c * 13 + 1) * SPARK_LIFE;
    const cycle = Math.floor((t + d) / SPARK_LIFE);
    const born = cycle * SPARK_LIFE - d;
    const p = t - born;
    if (p < 0 || p > SPARK_LIFE) continue;
    const at = pointerAt(frame.track, Math.max(0, born));
    const before = pointerAt(frame.track, Math.max(0, born - 0.1));
    // Only a pointer that was moving when the spark was born sheds it.
    if (!at || !before || Math.hypot(at.x - before.x, at.y - before.y) < (0.2 * S) / k) continue;
    const ox = (fxHash(c * 31 + cycle * 7) - 0.5) * 1.7 * S;
    const oy = (fxHash(c * 53 + cycle * 11) - 0.5) * 1.7 * S;
    const x = p / SPARK_LIFE;
    const X = frame.mapX(at.x) + ox + Math.sin(p * 3 + c) * 0.06 * S;
    const Y = frame.mapY(at.y) + oy + easeOutCubic(x) * 0.5 * S;
    const q = x < 0.2 ? backOut(x / 0.2) : 1 - smoothstep((x - 0.2) / 0.8);
    const j = r0 * (0.5 + fxHash(c) * 0.7) * q;
    if (j < 0.4) continue;
    const glow = radial(ctx, X, Y, 0, 2.2 * j, [
      [0, withAlpha(A, 0.35 * q)],
      [1, withAlpha(A, 0)],
    ]);
    fillCircle(ctx, X, Y, 2.2 * j, glow);
    ctx.fillStyle = c % 3 === 0 ? "rgba(255,255,255,0.950)" : withAlpha(A, 0.95);
    const rotation = p * 1.6 + fxHash(c * 5) * 3;
    ctx.beginPath();
    for (let l = 0; l < 8; l++) {
      const r = l % 2 === 0 ? j : 0.32 * j;
      const angle = rotation + (l * Math.PI) / 4;
      const vx = X + Math.cos(angle) * r;
      const vy = Y + Math.sin(angle) * r;
      if (l === 0) ctx.moveTo(vx, vy);
      else ctx.lineTo(vx, vy);
    }
    ctx.closePath();
    ctx.fill();
    fillCircle(ctx, X, Y, 0.22 * j, "rgba(255,255,255,0.9)");
  }
}

function ring(ctx: Ctx2D, fx: CursorFx["ring"], frame: CursorFxFrame, px: number, py: number): void {
  const c = clickPulse(frame.track, frame.t, 0.35);
  const R = Math.max(6, fx.size * frame.size * 1.1 * (1 - 0.22 * easeOutCubic(c)));
  const w = Math.max(1.5, fx.thickness * frame.size * 0.2);
  strokeCircle(ctx, px, py + 0.4 * w, R, "rgba(0,0,0,0.18)", w + 2);
  strokeCircle(ctx, px, py, R, withAlpha(frame.color, 0.92), w);
  // A thick ring's inner edge would pass its centre; arc() throws on a negative radius.
  strokeCircle(ctx, px, py, Math.max(0, R - w / 2), "rgba(255,255,255,0.55)", 1);
  strokeCircle(ctx, px, py, R + w / 2, "rgba(0,0,0,0.22)", 1);
}

function shadow(ctx: Ctx2D, fx: CursorFx["shadow"], frame: CursorFxFrame, px: number, py: number, stamp: CursorStamp): void {
  const S = frame.size;
  ctx.globalAlpha *= 0.55 * clamp01(fx.strength);
  ctx.filter = `brightness(0) blur(${Math.max(1.5, S * 0.09).toFixed(1)}px)`;
  stamp(px + 0.7 * 0.16 * S, py + 0.16 * S);
}

/** Spotlight, halo, comet, sparkles, ring and shadow, in that order; the shadow only with a stamp. */
export function drawUnderPointerEffects(ctx: Ctx2D, fx: CursorFx, frame: CursorFxFrame, stamp: CursorStamp | null): void {
  const here = mappedAt(frame, frame.t);
  if (!here) return;
  const [px, py] = here;
  const layer = (on: boolean, draw: () => void) => {
    if (!on) return;
    ctx.save();
    draw();
    ctx.restore();
  };
  layer(fx.spotlight.on, () => spotlight(ctx, fx.spotlight, frame, px, py));
  layer(fx.halo.on, () => halo(ctx, fx.halo, frame, px, py));
  layer(fx.comet.on, () => comet(ctx, fx.comet, frame));
  layer(fx.sparkles.on, () => sparkles(ctx, fx.sparkles, frame));
  layer(fx.ring.on, () => ring(ctx, fx.ring, frame, px, py));
  if (stamp) layer(fx.shadow.on, () => shadow(ctx, fx.shadow, frame, px, py, stamp));
}

/** Calls `copy` for each echo, oldest (faintest, smallest) first. */
export function drawEchoes(_ctx: Ctx2D, fx: CursorFx, frame: CursorFxFrame, copy: EchoCopy): void {
  if (!fx.echo.on || !pointerAt(frame.track, frame.t)) return;
  const n = Math.min(8, Math.max(1, Math.round(fx.echo.count)));
  const gap = 0.018 + clamp01(fx.echo.spacing) * 0.07;
  const S = frame.size;
  const h = clamp01((pointerSpeed(frame) - 2 * S) / (12 * S));
  if (h <= 0.01) return;
  for (let i = n; i >= 1; i--) {
    const p = mappedAt(frame, Math.max(0, frame.t - i * gap));
    if (!p) continue;
    const u = 1 - i / (n + 1);
    copy(p[0], p[1], 0.4 * u * h, 0.82 + 0.18 * u);
  }
}

const CLICK_LIFE = 1.1;

function ripple(ctx: Ctx2D, fx: CursorFx["ripple"], frame: CursorFxFrame, a: number, cx: number, cy: number): void {
  const { k } = frame;
  const A = frame.color;
  for (let p = 0; p < (fx.double ? 2 : 1); p++) {
    const b = a - 0.09 * p;
    if (b < 0 || b > 0.7) continue;
    const u = b / 0.7;
    // A size below −0.5 would turn the ring inside out; the gradient and arc refuse negative radii.
    const R = Math.max(0, (8 + 44 * easeOutQuint(u)) * k * (0.5 + fx.size));
    const f = 1 - smoothstep(u);
    const fill = radial(ctx, cx, cy, 0.6 * R, R, [
      [0, withAlpha(A, 0)],
      [1, withAlpha(A, 0.22 * f)],
    ]);
    fillCircle(ctx, cx, cy, R, fill);
    strokeCircle(ctx, cx, cy, R, withAlpha(A, 0.75 * f), Math.max(1.2, 2.6 * k * (1 - 0.5 * u)));
    strokeCircle(ctx, cx, cy, R, `rgba(255,255,255,${(0.35 * f).toFixed(3)})`, 1);
  }
}

function burst(ctx: Ctx2D, fx: CursorFx["burst"], frame: CursorFxFrame, i: number, a: number, cx: number, cy: number): void {
  if (a >= 0.6) return;
  const { k } = frame;
  const S = frame.size;
  const A = frame.color;
  const n = Math.min(24, Math.max(4, Math.round(fx.count)));
  const p = a / 0.6;
  const travel = easeOutQuint(p);
  const u = 1 - smoothstep(p);
  if (a < 0.18) {
    const g = 1 - a / 0.18;
    const R = 0.5 * S * (0.6 + 0.4 * g);
    const flash = radial(ctx, cx, cy, 0, R, [
      [0, `rgba(255,255,255,${(0.5 * g).toFixed(3)})`],
      [0.5, withAlpha(A, 0.3 * g)],
      [1, withAlpha(A, 0)],
    ]);
    fillCircle(ctx, cx, cy, R, flash);
  }
  for (let j = 0; j < n; j++) {
    const angle = (j / n) * TAU + (fxHash(i * 7 + j) - 0.5) * 0.6;
    const distance = (16 + fxHash(i * 3 + j) * 26) * k * travel * (0.5 + fx.size);
    const r = Math.max(1, (1.8 + fxHash(j) * 2.2) * k * (1 - 0.7 * p));
    const x = cx + Math.cos(angle) * distance;
    const y = cy + Math.sin(angle) * distance + p * p * 0.25 * S;
    const glow = radial(ctx, x, y, 0, 2.4 * r, [
      [0, withAlpha(A, 0.5 * u)],
      [1, withAlpha(A, 0)],
    ]);
    fillCircle(ctx, x, y, 2.4 * r, glow);
    fillCircle(ctx, x, y, r, j % 3 === 0 ? `rgba(255,255,255,${(0.95 * u).toFixed(3)})` : withAlpha(A, 0.95 * u));
  }
}

/** Ripples and bursts of every click of the last 1.1 s; they need no pointer samples. */
export function drawClickEffects(ctx: Ctx2D, fx: CursorFx, frame: CursorFxFrame): void {
  if (!fx.ripple.on && !fx.burst.on) return;
  for (const [click, i] of clicksBetween(frame.track.clicks, frame.t - CLICK_LIFE, frame.t)) {
    const a = frame.t - click.t;
    const cx = frame.mapX(click.x);
    const cy = frame.mapY(click.y);
    ctx.save();
    if (fx.ripple.on) ripple(ctx, fx.ripple, frame, a, cx, cy);
    if (fx.burst.on) burst(ctx, fx.burst, frame, i, a, cx, cy);
    ctx.restore();
  }
}
