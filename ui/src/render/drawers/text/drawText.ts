// One text overlay at one time: layout, plate, marker band, then every unit with its entrance and
// exit, and the typewriter's caret. Pure: the same overlay and time give the same pixels.
import { easeOutCubic } from "../../../base/easing";
import { hash01 } from "../../../base/hash";
import { clamp01 } from "../../../base/math";
import type { TextOverlay } from "../../../model/elements/textOverlay";
import type { RenderEnv } from "../../env";
import { drawBlurred, shadowPainter, shadowSigma } from "../../filterLayer";
import { unitModeOf, type AnimState, type UnitMode } from "../../text/anim";
import { fontSpec } from "../../text/font";
import { fillSpacedText, type ShadowPainter, type TextFill } from "../../text/glow";
import { roundRectPath } from "../../text/path";
import type { Ctx2D, Rect } from "../../types";
import { textEntrance } from "./entrance";
import {
  layoutBlock,
  layoutLines,
  staggered,
  staggerShare,
  type AccentRun,
  type BlockGeometry,
  type TextBlock,
  type TextUnit,
} from "./layout";

/** Entrance and exit timing of an overlay at time t. */
export interface TextTiming {
  pIn: number;
  pOut: number;
  presence: number;
}

export function textTiming(o: Pick<TextOverlay, "start" | "end" | "animDur" | "animOut" | "animOutDur">, t: number): TextTiming {
  const inDur = Math.max(0.05, o.animDur);
  const outDur = o.animOutDur > 0.01 ? Math.max(0.05, o.animOutDur) : inDur;
  const pIn = clamp01((t - o.start) / inDur);
  const pOut = o.animOut === "none" ? 1 : clamp01((o.end - t) / outDur);
  return { pIn, pOut, presence: Math.min(pIn, pOut) };
}

/**
 * The font size in pixels and weight the canvas will take: a weight outside 1 to 1000 or a
 * size it cannot write would leave the previous font in place.
 */
export function textFace(o: Pick<TextOverlay, "size" | "weight">, H: number): { px: number; weight: number } {
  const px = Math.min(4 * H, Math.max(6, o.size * H));
  return { px: Number.isFinite(px) ? px : 6, weight: Math.min(1000, Math.max(1, Math.round(o.weight))) };
}

const LAYOUTS = "text-layouts";
const MAX_LAYOUTS = 32;

/**
 * The text's lines and units with the context's font, kept between frames: laying out a line
 * measures it word by word, and the garbage of every frame's layout ends in collector pauses.
 * The text's measured width stands for the face: a font that loads later measures differently.
 */
function laidOut(
  ctx: Ctx2D,
  env: RenderEnv | undefined,
  text: string,
  wrap: number,
  mode: UnitMode,
  g: BlockGeometry,
): TextBlock {
  const lay = () => layoutBlock(ctx, layoutLines(ctx, text, wrap, g.spacing), mode, g);
  if (!env) return lay();
  const key = `${ctx.font}|${ctx.measureText(text).width}|${wrap} ${mode} ${g.cx} ${g.cy} ${g.pitch} ${g.spacing} ${g.align}|${text}`;
  const kept = env.cache<TextBlock>(LAYOUTS);
  let block = kept.get(key);
  if (!block) {
    block = lay();
    if (kept.size >= MAX_LAYOUTS) kept.delete(kept.keys().next().value!);
    kept.set(key, block);
  }
  return block;
}

/** From this size in canvas pixels a growing glyph is drawn at sizes a half pixel apart. */
const STEADY_GLYPH_PX = 48;

/**
 * The scale to draw a unit of font size px at instead of `scale` under the context's transform:
 * a glyph from 48 px up lands on a size a whole number of half pixels, so a letter growing through
 * its entrance (or pulsing) finds the glyphs earlier frames and letters rendered at that size
 * instead of rendering new ones every frame; it is never off by more than a quarter pixel.
 */
function steadyScale(ctx: Ctx2D, scale: number, px: number): number {
  const m = ctx.getTransform();
  const size = px * Math.sqrt(Math.abs(m.a * m.d - m.b * m.c)) * scale;
  return size >= STEADY_GLYPH_PX && Number.isFinite(size) ? (scale * Math.round(2 * size)) / (2 * size) : scale;
}

/** The remainder of x over m, never negative (x − m·floor(x/m)). */
const mod = (x: number, m: number) => x - m * Math.floor(x / m);

interface Stage {
  o: TextOverlay;
  px: number;
  s: number;
  block: TextBlock;
  t: number;
  shimmer: boolean;
  shimmerX: number;
  painter: ShadowPainter | undefined;
}

/** The fill of a unit's piece, in the unit's local coordinates (origin at its left edge on the line's centre). */
function pieceFill(ctx: Ctx2D, st: Stage, unit: TextUnit, accent: boolean): TextFill {
  const { o, px, block } = st;
  if (accent) return o.accent;
  if (o.gradient === "vertical") {
    const g = ctx.createLinearGradient(0, -px / 2, 0, px / 2);
    g.addColorStop(0, o.color);
    g.addColorStop(1, o.color2);
    return g;
  }
  if (o.gradient === "horizontal") {
    const x0 = block.left - unit.x;
    const g = ctx.createLinearGradient(x0, 0, x0 + block.width, 0);
    g.addColorStop(0, o.color);
    g.addColorStop(1, o.color2);
    return g;
  }
  return o.color;
}

/** Draws the unit's runs one after another, each styled by `draw`. */
function eachRun(st: Stage, unit: TextUnit, dx: number, dy: number, draw: (run: AccentRun, x: number, y: number) => void): void {
  let x = dx;
  for (const run of unit.runs) {
    if (run.text !== "") draw(run, x, dy);
    x += run.width + st.s;
  }
}

function drawPlainPasses(ctx: Ctx2D, st: Stage, unit: TextUnit, dx = 0, dy = 0, shadow = st.o.shadow): void {
  const { o, px, s } = st;
  eachRun(st, unit, dx, dy, (run, x, y) =>
    fillSpacedText(
      ctx,
      run.text,
      x,
      y,
      s,
      pieceFill(ctx, st, unit, run.accent),
      o.outline,
      o.outlineColor,
      shadow,
      px,
      o.shadowColor,
      o.glow,
      o.glowColor,
      st.painter,
    ),
  );
}

// The glitch while it runs: two additive colour ghosts, a slice shoved sideways, the rest in place.
function drawGlitchPasses(ctx: Ctx2D, st: Stage, unit: TextUnit, strength: number): void {
  const { o, px, s, t } = st;
  const i = unit.index;
  const jitter = (k: number) => (hash01(k + Math.floor(30 * t)) - 0.5) * px * 0.35 * strength;
  ctx.save();
  ctx.globalCompositeOperation = "lighter";
  for (const [colour, kx, ky] of [
    ["rgba(255,0,80,0.9)", 3 * i + 1, 3 * i + 2],
    ["rgba(0,200,255,0.9)", 3 * i + 4, 3 * i + 5],
  ] as const)
    eachRun(st, unit, jitter(kx), 0.3 * jitter(ky), (run, x, y) =>
      fillSpacedText(ctx, run.text, x, y, s, colour, 0, o.outlineColor, 0, px),
    );
  ctx.restore();

  const y0 = (hash01(i + Math.floor(20 * t)) - 0.5) * px * 0.6;
  const half = px * 0.12;
  const left = -px;
  const width = unit.w + 2 * px;
  // Reaches past the glyphs and their drop shadow.
  const reach = px * 1.5;
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, y0 - half, width, 2 * half);
  ctx.clip();
  drawPlainPasses(ctx, st, unit, 2 * jitter(7 * i + 9), 0, 0);
  ctx.restore();
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, -reach, width, y0 - half + reach);
  ctx.rect(left, y0 + half, width, reach - (y0 + half));
  ctx.clip();
  drawPlainPasses(ctx, st, unit);
  ctx.restore();
}

/** Everything one unit draws, in its local coordinates. */
function drawUnitPasses(ctx: Ctx2D, st: Stage, unit: TextUnit, glitch: number | null): void {
  const { o, px, block } = st;
  if (glitch !== null) drawGlitchPasses(ctx, st, unit, glitch);
  else drawPlainPasses(ctx, st, unit);
  if (o.underline) {
    ctx.fillStyle = unit.accent ? o.accent : o.color;
    ctx.fillRect(0, px * 0.42, unit.w, Math.max(1, px * 0.06));
  }
  if (st.shimmer) {
    const mid = block.left + st.shimmerX - unit.x;
    const half = 0.18 * block.width;
    const g = ctx.createLinearGradient(mid - half, 0, mid + half, 0);
    g.addColorStop(0, "rgba(255,255,255,0)");
    g.addColorStop(0.5, "rgba(255,255,255,0.75)");
    g.addColorStop(1, "rgba(255,255,255,0)");
    eachRun(st, unit, 0, 0, (run, x, y) => fillSpacedText(ctx, run.text, x, y, st.s, g, 0, o.outlineColor, 0, px));
  }
}

/** How far a unit's shadows and glow reach past its glyphs, in canvas pixels. */
function shadowReach(o: TextOverlay, px: number): number {
  const glow = o.glow > 0.01 ? 1.5 * px * (0.25 + 0.7 * o.glow) : 0;
  const drop = o.shadow > 0.01 ? 1.5 * px * 0.35 * o.shadow + px * 0.06 * o.shadow : 0;
  return Math.max(glow, drop);
}

/** The radius of a unit's softest-edged shadow or glow, in canvas pixels (infinite without one). */
function shadowSoftness(o: TextOverlay, px: number): number {
  const glow = o.glow > 0.01 ? shadowSigma(px * (0.25 + 0.7 * o.glow)) : Infinity;
  const drop = o.shadow > 0.01 ? shadowSigma(px * 0.35 * o.shadow) : Infinity;
  return Math.min(glow, drop);
}

/**
 * What a unit's glyphs cover in its local coordinates (left edge, line centre), with its outline
 * and underline and a pixel for smoothing; null when it has no ink.
 */
function unitInk(ctx: Ctx2D, st: Stage, unit: TextUnit): Rect | null {
  const { o, px, s } = st;
  let [x0, x1, y0, y1] = [Infinity, -Infinity, Infinity, -Infinity];
  let x = 0;
  for (const run of unit.runs) {
    if (run.text !== "") {
      const m = ctx.measureText(run.text);
      x0 = Math.min(x0, x - (m.actualBoundingBoxLeft ?? 0));
      x1 = Math.max(x1, x + run.width + Math.max(0, (m.actualBoundingBoxRight ?? m.width) - m.width));
      y0 = Math.min(y0, -(m.actualBoundingBoxAscent ?? px));
      y1 = Math.max(y1, m.actualBoundingBoxDescent ?? 0.3 * px);
    }
    x += run.width + s;
  }
  if (!(x1 > x0 && y1 > y0)) return null;
  if (o.underline) {
    [x0, x1] = [Math.min(x0, 0), Math.max(x1, unit.w)];
    y1 = Math.max(y1, px * 0.42 + Math.max(1, px * 0.06));
  }
  const pad = (o.outline > 0.01 ? Math.max(1, px * 0.16 * o.outline) / 2 : 0) + 1;
  return { x: x0 - pad, y: y0 - pad, w: x1 - x0 + 2 * pad, h: y1 - y0 + 2 * pad };
}

function combine(a: AnimState, b: AnimState): AnimState {
  return {
    alpha: a.alpha * b.alpha,
    dx: a.dx - b.dx,
    dy: a.dy - b.dy,
    scale: a.scale * b.scale,
    rot: a.rot - b.rot,
    blur: Math.max(a.blur, b.blur),
  };
}

/**
 * Draws the overlay at recording time t and answers its plate rectangle before rotation and
 * on-screen motion (the block itself when it has no plate); nothing outside its span or on a
 * frame under a pixel wide or high. Blurred
 * units go through work canvases of `env` when given. Leaves the context as it found it.
 */
export function drawTextOverlay(ctx: Ctx2D, W: number, H: number, o: TextOverlay, t: number, env?: RenderEnv): Rect | undefined {
  if (!(t >= o.start && t <= o.end) || !(W >= 1 && H >= 1)) return undefined;
  const { pIn, pOut, presence } = textTiming(o, t);
  const { px, weight } = textFace(o, H);
  const text = o.uppercase ? o.text.toUpperCase() : o.text;

  ctx.save();
  ctx.globalAlpha *= clamp01(o.opacity);
  ctx.font = fontSpec(weight, px, o.font, o.italic);
  ctx.textBaseline = "middle";
  ctx.textAlign = "left";

  const s = o.letterSpacing * px;
  const mode = unitModeOf(o.anim);
  const cx = o.x * W;
  const cy = o.y * H;
  const block = laidOut(ctx, env, text, Math.max(px, o.maxWidth * W), mode, {
    cx,
    cy,
    pitch: px * o.lineHeight,
    spacing: s,
    align: o.align,
  });
  const hasPlate = o.bg !== "none";
  const pad = Math.max(0, o.bgPad);
  const padX = hasPlate ? 0.5 * px * pad : 0;
  const padY = hasPlate ? 0.28 * px * pad : 0;
  const plate: Rect = { x: block.left - padX, y: block.top - padY, w: block.width + 2 * padX, h: block.height + 2 * padY };

  const rot = (o.rotate * Math.PI) / 180;
  if (Math.abs(rot) > 0.0001) {
    ctx.translate(cx, cy);
    ctx.rotate(rot);
    ctx.translate(-cx, -cy);
  }

  const exitKey = o.animOut === "fade" ? "fade" : o.anim;
  const cut = o.animOut === "none";
  const plateAlpha =
    mode === "all"
      ? Math.min(textEntrance(o.anim, pIn, px, 0, t).alpha, cut ? 1 : textEntrance(exitKey, pOut, px, 0, t).alpha)
      : Math.min(easeOutCubic(clamp01(2 * pIn)), cut ? 1 : easeOutCubic(clamp01(2 * pOut)));

  if (o.idle === "float" || o.idle === "pulse") {
    const dy = o.idle === "float" ? Math.sin(1.6 * t) * px * 0.08 * presence : 0;
    const k = o.idle === "pulse" ? 1 + Math.sin(3 * t) * 0.03 * presence : 1;
    ctx.translate(cx, cy + dy);
    ctx.scale(k, k);
    ctx.translate(-cx, -cy);
  }

  if (hasPlate && plateAlpha > 0.005) {
    ctx.save();
    ctx.globalAlpha *= plateAlpha * clamp01(o.bgOpacity);
    roundRectPath(ctx, plate.x, plate.y, plate.w, plate.h, Math.min(plate.w, plate.h) * 0.5 * o.bgRadius);
    ctx.fillStyle = o.bg;
    ctx.fill();
    if (o.bgBorder > 0.01) {
      ctx.lineWidth = Math.max(1, px * 0.08 * o.bgBorder);
      ctx.strokeStyle = o.bgBorderColor;
      ctx.stroke();
    }
    ctx.restore();
  }

  if (o.anim === "marker") {
    const sweep = easeOutCubic(clamp01(1.6 * pIn)) * Math.min(1, 1.6 * pOut);
    if (sweep > 0) {
      ctx.fillStyle = o.accent;
      for (const line of block.lines) {
        const mid = line.x + line.width / 2;
        ctx.save();
        ctx.translate(mid, line.y);
        ctx.rotate(-0.012);
        ctx.fillRect(-line.width / 2 - px * 0.15, -px * 0.39, (line.width + px * 0.3) * sweep, px * 0.78);
        ctx.restore();
      }
    }
  }

  const st: Stage = {
    o,
    px,
    s,
    block,
    t,
    shimmer: o.idle === "shimmer" && presence > 0.5,
    shimmerX: (mod(0.55 * t, 1.6) - 0.3) * block.width,
    painter: env && shadowPainter(env),
  };
  const share = staggerShare[mode];
  const N = block.count;
  const glitching = o.anim === "glitch" && (pIn < 1 || pOut < 1);
  const reach = shadowReach(o, px);
  const softness = shadowSoftness(o, px);
  let caretUnit: TextUnit | null = null;
  for (const unit of block.units) {
    const uIn = staggered(pIn, unit.index, N, share);
    const uOut = cut ? 1 : staggered(pOut, N - 1 - unit.index, N, share);
    if (o.anim === "typewriter" && uIn > 0) caretUnit = unit;
    const a = combine(textEntrance(o.anim, uIn, px, unit.index, t), textEntrance(exitKey, uOut, px, unit.index, t));
    if (a.alpha <= 0.003 || (o.anim === "typewriter" && uIn <= 0)) continue;
    ctx.save();
    ctx.globalAlpha *= a.alpha;
    ctx.translate(unit.x + unit.w / 2 + a.dx, unit.y + a.dy);
    if (a.rot !== 0) ctx.rotate(a.rot);
    if (a.scale !== 1 || o.idle === "pulse") {
      const k = steadyScale(ctx, a.scale, px);
      ctx.scale(k, k);
    }
    ctx.translate(-unit.w / 2, 0);
    const glitch = glitching ? 1 - Math.min(uIn, uOut) : null;
    if (a.blur > 0.3) {
      const over = px * 0.35 + Math.max(0, o.outline) * px * 0.08;
      // A glitch shoves its slices about: its bounds stay generous.
      const ink = glitch === null ? unitInk(ctx, st, unit) : null;
      drawBlurred(ctx, env, {
        radiusPx: a.blur,
        bounds: ink ?? { x: -over, y: -px * 0.8 - over, w: unit.w + 2 * over, h: px * 1.6 + 2 * over },
        shadowPx: reach,
        smoothPx: softness,
        draw: (c) => drawUnitPasses(c, st, unit, glitch),
      });
    } else drawUnitPasses(ctx, st, unit, glitch);
    ctx.restore();
  }

  if (o.anim === "typewriter" && pIn < 1 && caretUnit && mod(Math.floor(3 * t), 2) === 0) {
    ctx.fillStyle = o.color;
    ctx.fillRect(caretUnit.x + caretUnit.w + s + px * 0.06, caretUnit.y - px * 0.42, Math.max(1.5, px * 0.07), px * 0.84);
  }

  ctx.restore();
  return plate;
}
