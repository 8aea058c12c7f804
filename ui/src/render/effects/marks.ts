// Marks drawn onto a region without moving its pixels: a light running round it, a sweep, an
// underline, marching ants, a check badge, a notification badge and a blink.
import { easeOutBack, easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { fillGlowText } from "../text/glow";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import type { Ctx2D } from "../types";
import type { EffectCall } from "./drawer";
import { anchorPoint, regionRect, unitOf, type Point } from "./geometry";
import { smoothNoise, underlineSeed } from "./noise";
import { clipToPicture } from "./picture";
import { discShadow, softShadow } from "./shadow";
import { shapePath, shapePerimeter } from "./shapes";
import { partialPolyline } from "./strokes";

const clampRound = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, Math.round(v)));
/** x mod y in [0, y), also for negative x. */
const mod = (x: number, y: number) => x - Math.floor(x / y) * y;

export function drawTrace(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, t } = call;
  const R = regionRect(e, g);
  if (!(R.w >= 4 && R.h >= 4)) return;
  const m = unitOf(g);
  const path = () => shapePath(ctx, e.shape, R.x, R.y, R.w, R.h);
  const perimeter = Math.max(8, shapePerimeter(e.shape, R.w, R.h));
  const n = clampRound(e.count, 1, 6);
  const c = Math.min(perimeter / n, perimeter * (0.06 + 0.3 * clamp01(e.scale)));
  const v = (0.25 + 1.3 * clamp01(e.bob)) * perimeter;
  const o = -mod((t - e.start) * v, perimeter);
  const E = Math.max(1.5, e.size * m);
  const k = clamp01(e.strength);
  ctx.save();
  ctx.globalAlpha *= timing.weight;
  const base = ctx.globalAlpha;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.strokeStyle = e.color;
  path();
  if (e.outline) {
    ctx.lineWidth = Math.max(1, 0.5 * E);
    ctx.globalAlpha = base * 0.28;
    ctx.stroke();
  }
  const gap = Math.max(1, perimeter / n - c);
  const piece = c / 14;
  const dashFor = (i: number) => {
    ctx.setLineDash([piece, gap + c - piece]);
    ctx.lineDashOffset = o - c + (i + 1) * piece;
  };
  for (let i = 13; i >= 0; i--) {
    const f = 1 - i / 14;
    const D = Math.pow(f, 1.6);
    dashFor(i);
    ctx.lineWidth = E * (2.4 + 1.6 * f);
    ctx.globalAlpha = base * 0.16 * k * D;
    ctx.stroke();
    ctx.lineWidth = E * (0.4 + 0.6 * f);
    ctx.globalAlpha = base * 0.95 * D;
    ctx.stroke();
  }
  dashFor(0);
  ctx.lineWidth = 0.7 * E;
  ctx.globalAlpha = base * 0.95;
  ctx.strokeStyle = "#ffffff";
  ctx.stroke();
  ctx.restore();
}

export function drawShine(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, t } = call;
  const u = clamp01((t - e.start) / Math.max(0.05, e.end - e.start));
  const n = clampRound(e.count, 1, 6);
  const d = mod(u * n, 1);
  const h = Math.max(20, e.size * unitOf(g));
  const D = Math.hypot(g.dw, g.dh);
  const vertical = e.direction === "up" || e.direction === "down";
  const centre = (e.direction === "left" || e.direction === "up" ? 1 - d : d) * (D + 2 * h) - h;
  const alpha = timing.weight * clamp01(e.strength);
  if (!(alpha > 0) || !(D > 0)) return;
  ctx.save();
  ctx.globalAlpha *= alpha;
  ctx.globalCompositeOperation = "screen";
  ctx.translate(g.ox + g.dw / 2, g.oy + g.dh / 2);
  ctx.rotate(vertical ? Math.PI / 2 - 0.35 : -0.35);
  const [x0, x1] = [centre - D / 2 - h, centre - D / 2 + h];
  const band = ctx.createLinearGradient(x0, 0, x1, 0);
  band.addColorStop(0, "rgba(255,255,255,0)");
  band.addColorStop(0.5, "rgba(255,255,255,0.75)");
  band.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = band;
  // Only the band: beyond it the gradient is transparent, which "screen" leaves as it is.
  const left = Math.max(-D, x0);
  const right = Math.min(D, x1);
  if (right > left) ctx.fillRect(left, -D, right - left, 2 * D);
  ctx.restore();
}

export function drawUnderline(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing } = call;
  const q = easeOutCubic(clamp01(timing.pin));
  if (q < 0.01) return;
  const m = unitOf(g);
  const R = regionRect(e, g);
  const p = Math.max(1.5, e.size * m);
  const y0 = R.y + R.h + 0.9 * p;
  const length = R.w * q;
  const seed = underlineSeed(e.id);
  const J = (x: number, k: number) => smoothNoise(6 * x + k, seed) * 0.6 * p;
  const line = (y: (f: number) => number, shift: (f: number) => number) => {
    ctx.beginPath();
    for (let i = 0; i <= 24; i++) {
      const f = i / 24;
      const x = R.x + length * f - shift(f);
      if (i === 0) ctx.moveTo(x, y(f));
      else ctx.lineTo(x, y(f));
    }
    ctx.stroke();
  };
  ctx.save();
  clipToPicture(ctx, g);
  ctx.globalAlpha *= timing.weight;
  ctx.strokeStyle = e.color;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.lineWidth = p;
  if (e.style === "sleek") {
    ctx.beginPath();
    ctx.moveTo(R.x, y0);
    ctx.lineTo(R.x + length, y0);
    ctx.stroke();
  } else if (e.style === "curve") {
    line(
      (f) => y0 - Math.sin(Math.PI * f) * 1.2 * p + J(f, 0),
      () => 0,
    );
  } else {
    line(
      (f) => y0 + J(f, 1),
      () => 0,
    );
    ctx.lineWidth = 0.6 * p;
    ctx.globalAlpha *= 0.8;
    line(
      (f) => y0 + 1.6 * p + J(f, 4),
      (f) => 1.2 * p * (1 - f),
    );
  }
  ctx.restore();
}

export function drawSelection(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, t } = call;
  const m = unitOf(g);
  const R0 = regionRect(e, g);
  const k = 0.92 + 0.08 * easeOutBack(clamp01(timing.pin / 0.6));
  const R = { x: R0.x + (R0.w * (1 - k)) / 2, y: R0.y + (R0.h * (1 - k)) / 2, w: R0.w * k, h: R0.h * k };
  const w = Math.max(1, e.size * m);
  const dash = Math.max(4, 0.008 * m);
  const march = (t - e.start) * m * (0.02 + 0.12 * clamp01(e.bob));
  ctx.save();
  clipToPicture(ctx, g);
  ctx.globalAlpha *= timing.weight;
  ctx.lineWidth = w;
  ctx.setLineDash([dash, dash]);
  ctx.beginPath();
  ctx.rect(R.x, R.y, R.w, R.h);
  ctx.lineDashOffset = -march;
  ctx.strokeStyle = "rgba(0,0,0,0.55)";
  ctx.stroke();
  ctx.lineDashOffset = -march + dash;
  ctx.strokeStyle = e.color;
  ctx.stroke();
  if (e.outline) {
    const side = Math.max(4, 0.011 * m);
    ctx.setLineDash([]);
    ctx.fillStyle = "#ffffff";
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(1, w);
    for (const fx of [0, 0.5, 1])
      for (const fy of [0, 0.5, 1]) {
        if (fx === 0.5 && fy === 0.5) continue;
        const [cx, cy] = [R.x + R.w * fx, R.y + R.h * fy];
        ctx.beginPath();
        ctx.rect(cx - side / 2, cy - side / 2, side, side);
        ctx.fill();
        ctx.stroke();
      }
  }
  ctx.restore();
}

/** The check badge's marks in units of the radius, each with the fraction of its length drawn. */
function markStrokes(variant: string, b: number): { points: Point[]; fraction: number }[] {
  switch (variant) {
    case "cross":
      return [
        {
          points: [
            { x: -0.36, y: -0.36 },
            { x: 0.36, y: 0.36 },
          ],
          fraction: b,
        },
        {
          points: [
            { x: 0.36, y: -0.36 },
            { x: -0.36, y: 0.36 },
          ],
          fraction: clamp01((b - 0.35) / 0.65),
        },
      ];
    case "warn":
      return [
        {
          points: [
            { x: 0, y: -0.42 },
            { x: 0, y: 0.12 },
          ],
          fraction: b,
        },
      ];
    case "info":
      return [
        {
          points: [
            { x: 0, y: 0.42 },
            { x: 0, y: -0.12 },
          ],
          fraction: b,
        },
      ];
    default:
      return [
        {
          points: [
            { x: -0.42, y: 0.02 },
            { x: -0.12, y: 0.34 },
            { x: 0.46, y: -0.34 },
          ],
          fraction: b,
        },
      ];
  }
}

export function drawCheck(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing } = call;
  const { pin } = timing;
  const c = anchorPoint(e, regionRect(e, g));
  const r = Math.max(8, e.size * unitOf(g));
  const p = easeOutBack(clamp01(pin / 0.55));
  if (p < 0.01) return;
  const b = easeOutCubic(clamp01((pin - 0.3) / 0.5));
  ctx.save();
  clipToPicture(ctx, g);
  ctx.globalAlpha *= timing.weight;
  const u = clamp01((pin - 0.25) / 0.6);
  if (u > 0 && u < 1) {
    ctx.save();
    ctx.globalAlpha *= 0.7 * (1 - u);
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(1.5, 0.12 * r * (1 - u));
    ctx.beginPath();
    ctx.arc(c.x, c.y, r * (1 + 0.9 * u), 0, 2 * Math.PI);
    ctx.stroke();
    ctx.restore();
  }
  discShadow(ctx, c.x, c.y, r * p, clamp01(e.strength));
  ctx.fillStyle = e.color;
  ctx.beginPath();
  ctx.arc(c.x, c.y, r * p, 0, 2 * Math.PI);
  ctx.fill();
  const gloss = ctx.createRadialGradient(c.x - 0.3 * r, c.y - 0.4 * r, 0, c.x, c.y, r);
  gloss.addColorStop(0, "rgba(255,255,255,0.3)");
  gloss.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = gloss;
  ctx.fill();

  ctx.strokeStyle = e.textColor;
  ctx.fillStyle = e.textColor;
  ctx.lineWidth = Math.max(1.5, 0.2 * r);
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  for (const { points, fraction } of markStrokes(e.variant, b)) {
    if (!(fraction > 0)) continue;
    partialPolyline(
      ctx,
      points.map((pt) => ({ x: c.x + pt.x * r, y: c.y + pt.y * r })),
      fraction,
    );
    ctx.stroke();
  }
  if ((e.variant === "warn" || e.variant === "info") && b > 0.7) {
    ctx.beginPath();
    ctx.arc(c.x, c.y + (e.variant === "warn" ? 0.4 : -0.4) * r, 0.11 * r, 0, 2 * Math.PI);
    ctx.fill();
  }
  ctx.restore();
}

export function drawNoticeBadge(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env, t } = call;
  const m = unitOf(g);
  const at = anchorPoint(e, regionRect(e, g));
  const p = Math.max(6, e.size * m);
  const b = easeOutBack(clamp01(timing.pin / 0.5));
  if (b < 0.01) return;
  const label = e.text.trim();
  const size = 1.25 * p;
  ctx.save();
  ctx.font = fontSpec(800, size, "manrope");
  const pw = Math.max(2 * p, (label ? ctx.measureText(label).width : 0) + 1.1 * p);
  const pill = { x: -pw / 2, y: -p, w: pw, h: 2 * p };
  clipToPicture(ctx, g);
  ctx.globalAlpha *= timing.weight;
  ctx.translate(at.x, at.y);
  ctx.scale(b, b);
  const y = clamp01(e.bob);
  if (y > 0.02) {
    const period = 1.6 - 0.9 * y;
    const f = mod(t - e.start, period) / period;
    const grow = 1.2 * p * easeOutCubic(f);
    ctx.save();
    ctx.globalAlpha *= 0.55 * (1 - f);
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(1, 0.16 * p * (1 - f));
    roundRectPath(ctx, pill.x - grow, pill.y - grow, pill.w + 2 * grow, pill.h + 2 * grow, p + grow);
    ctx.stroke();
    ctx.restore();
  }
  softShadow(ctx, env, pill, p, 0.8, m, 0.8, 0.5);
  roundRectPath(ctx, pill.x, pill.y, pill.w, pill.h, p);
  ctx.fillStyle = e.color;
  ctx.fill();
  ctx.strokeStyle = "rgba(255,255,255,0.9)";
  ctx.lineWidth = Math.max(1, 0.12 * p);
  ctx.stroke();
  if (label) {
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    fillGlowText(ctx, label, 0, 0.05 * size, e.textColor, 0, "#141414", 0, size);
  }
  ctx.restore();
}

export function drawFlash(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, t } = call;
  const n = clampRound(e.count, 1, 8);
  const period = Math.max(0.1, e.end - e.start) / n;
  const f = mod(t - e.start, period) / period;
  const glow = Math.exp(-4.5 * f) * clamp01(e.strength) * timing.weight;
  if (glow < 0.01) return;
  const m = unitOf(g);
  const R = regionRect(e, g);
  const radius = 0.008 * m;
  ctx.save();
  clipToPicture(ctx, g);
  const base = ctx.globalAlpha;
  ctx.globalAlpha = base * 0.75 * glow;
  ctx.fillStyle = e.color;
  roundRectPath(ctx, R.x, R.y, R.w, R.h, radius);
  ctx.fill();
  if (e.outline) {
    ctx.globalAlpha = Math.min(1, 1.3 * glow) * timing.weight;
    ctx.strokeStyle = e.color;
    ctx.lineWidth = Math.max(1.5, 0.004 * m);
    roundRectPath(ctx, R.x - 1, R.y - 1, R.w + 2, R.h + 2, radius + 1);
    ctx.stroke();
  }
  ctx.restore();
}
