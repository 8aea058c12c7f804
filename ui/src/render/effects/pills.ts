// Pills placed at a region: a number that counts up, and the keycaps of a shortcut.
import { easeOutBack, easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { fillGlowText } from "../text/glow";
import { fontSpec } from "../text/font";
import { roundRectPath } from "../text/path";
import type { Ctx2D } from "../types";
import { countUpText } from "./countUp";
import type { EffectCall } from "./drawer";
import { anchorPoint, regionRect, unitOf } from "./geometry";
import { clipToPicture, frostedPlate } from "./picture";
import { bevelEdge, roundRectInset, softShadow } from "./shadow";
import { colourLightness, plateRadius } from "./shapes";

const font = (weight: number, size: number) => fontSpec(weight, size, "manrope");

export function drawCounter(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env } = call;
  const { weight, pin, progress } = timing;
  const m = unitOf(g);
  const at = anchorPoint(e, regionRect(e, g));
  const s = Math.max(0.5, e.pillSize);
  const b = 0.042 * m * s;
  const u = 0.6 * b;
  const value = e.text.trim() || "0";
  const caption = e.body.trim();
  const shown = countUpText(value, easeOutCubic(clamp01(progress / Math.max(0.05, clamp01(e.scale)))));
  ctx.save();
  ctx.font = font(800, b);
  const x = ctx.measureText(value).width;
  const shownW = ctx.measureText(shown).width;
  ctx.font = font(600, 0.55 * b);
  const captionW = caption ? ctx.measureText(caption).width : 0;
  const gap = caption ? 0.35 * b : 0;
  const pw = 2 * u + x + gap + captionW;
  const ph = 1.75 * b;
  const shift = ph / 2 + 0.02 * m;
  const cy = at.y + (e.anchor === "top" ? -shift : e.anchor === "bottom" ? shift : 0);
  const pill = { x: at.x - pw / 2, y: cy - ph / 2, w: pw, h: ph };
  clipToPicture(ctx, g);
  const pop = easeOutBack(clamp01(pin / 0.5));
  ctx.translate(at.x, cy);
  ctx.scale(pop, pop);
  ctx.translate(-at.x, -cy);
  ctx.globalAlpha *= Math.min(1, 1.6 * weight);
  const radius = plateRadius(e.pillShape, ph, b);
  softShadow(ctx, env, pill, radius, 0.8, m, 1.1, 0.8);
  const path = () => roundRectPath(ctx, pill.x, pill.y, pill.w, pill.h, radius);
  if (e.outline) frostedPlate(ctx, env, pill, colourLightness(e.textColor) > 0.5, m, path);
  else {
    path();
    ctx.fillStyle = e.color;
    ctx.fill();
  }
  bevelEdge(ctx, roundRectInset(ctx, pill, radius));
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";
  ctx.font = font(800, b);
  fillGlowText(ctx, shown, pill.x + u + (x - shownW) / 2, cy + 0.04 * b, e.textColor, 0, "#141414", 0, b);
  if (caption) {
    ctx.font = font(600, 0.55 * b);
    ctx.globalAlpha *= 0.6;
    fillGlowText(ctx, caption, pill.x + u + x + gap, cy + 0.08 * b, e.textColor, 0, "#141414", 0, 0.55 * b);
  }
  ctx.restore();
}

interface CapColours {
  top: string;
  side: string;
  edge: string;
  /** Laid over a pressed face. */
  press: string;
}

const DARK_CAPS: CapColours = { top: "#2b2c33", side: "#15161a", edge: "rgba(255,255,255,0.14)", press: "#ffffff" };
const LIGHT_CAPS: CapColours = { top: "#f8f8fa", side: "#c9c9d1", edge: "rgba(0,0,0,0.12)", press: "#000000" };

/** The keys of a shortcut text: "Ctrl+Shift+P" → Ctrl, Shift, P; empty pieces dropped. */
export function shortcutKeys(text: string): string[] {
  return text
    .split("+")
    .map((k) => k.trim())
    .filter((k) => k !== "");
}

export function drawKeycaps(ctx: Ctx2D, e: Effect, call: EffectCall): void {
  const { geometry: g, timing, env, t } = call;
  const { weight, pin } = timing;
  const keys = shortcutKeys(e.text);
  if (keys.length === 0) return;
  const m = unitOf(g);
  const s = Math.max(0.5, e.pillSize);
  const u = 0.03 * m * s;
  const cap = 2.1 * u;
  const depth = 0.32 * u;
  const half = 0.7 * u;
  const plus = keys.length >= 2 ? 0.9 * u : 0;
  ctx.save();
  ctx.font = font(700, u);
  const widths = keys.map((k) => Math.max(cap, ctx.measureText(k).width + 1.5 * u));
  const total = widths.reduce((a, w) => a + w, 0) + (keys.length - 1) * (2 * half + plus);
  const at = anchorPoint(e, regionRect(e, g));
  const cy = at.y + (e.anchor === "bottom" ? cap / 2 + depth + 0.02 * m : e.anchor === "top" ? -(cap / 2 + 0.02 * m) : 0);
  clipToPicture(ctx, g);
  const pop = easeOutBack(clamp01(pin / 0.5));
  ctx.translate(at.x, cy);
  ctx.scale(pop, pop);
  ctx.globalAlpha *= Math.min(1, 1.6 * weight);
  const colours = colourLightness(e.textColor) > 0.5 ? DARK_CAPS : LIGHT_CAPS;
  const cycle = 1.4 + 0.35 * keys.length + 2 * (1 - clamp01(e.bob));
  const phase = t - e.start - Math.floor((t - e.start) / cycle) * cycle;
  const radius = 0.42 * u;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  let pen = -total / 2;
  keys.forEach((key, i) => {
    const w = widths[i];
    const down = 0.35 + 0.32 * i;
    const K = phase >= down && phase < down + 0.32 ? Math.sin((Math.PI * (phase - down)) / 0.32) : 0;
    const H = 0.85 * K * depth;
    const side = { x: pen, y: -cap / 2 + depth, w, h: cap };
    const fillSide = () => {
      roundRectPath(ctx, side.x, side.y, side.w, side.h, radius);
      ctx.fillStyle = colours.side;
      ctx.fill();
    };
    fillSide();
    softShadow(ctx, env, side, radius, 0.5 * (1 - 0.6 * K), m, 0.8, 0.5);
    fillSide();
    const face = { x: pen, y: -cap / 2 + H, w, h: cap };
    roundRectPath(ctx, face.x, face.y, face.w, face.h, radius);
    ctx.fillStyle = colours.top;
    ctx.fill();
    ctx.save();
    ctx.lineWidth = 1;
    ctx.strokeStyle = colours.edge;
    roundRectPath(ctx, face.x + 0.5, face.y + 0.5, face.w - 1, face.h - 1, radius - 0.5);
    ctx.stroke();
    ctx.restore();
    if (K > 0.01) {
      ctx.save();
      ctx.globalAlpha *= 0.25 * K;
      roundRectPath(ctx, face.x, face.y, face.w, face.h, radius);
      ctx.fillStyle = colours.press;
      ctx.fill();
      ctx.restore();
    }
    fillGlowText(ctx, key, face.x + w / 2, face.y + cap / 2 + 0.04 * u, e.textColor, 0, "#141414", 0, u);
    pen += w;
    if (i < keys.length - 1) {
      const px = pen + half + plus / 2;
      const arm = 0.28 * u;
      ctx.save();
      ctx.globalAlpha *= 0.55;
      ctx.strokeStyle = e.textColor;
      ctx.lineWidth = Math.max(1.2, 0.12 * u);
      ctx.lineCap = "round";
      ctx.beginPath();
      ctx.moveTo(px - arm, 0);
      ctx.lineTo(px + arm, 0);
      ctx.moveTo(px, -arm);
      ctx.lineTo(px, arm);
      ctx.stroke();
      ctx.restore();
      pen += 2 * half + plus;
    }
  });
  ctx.restore();
}
