// Looks over the whole frame: a vignette, letterbox bars, a light leak, a colour grade and film
// grain. Each fades itself in and out by the effect's envelope.
import { hexToRgb } from "../../base/color";
import { easeOutCubic } from "../../base/easing";
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import type { Ctx2D, Rect } from "../types";
import type { FrameCall } from "./drawer";
import { fewerPasses } from "./colourMatrix";
import { copyFrame } from "./frameCopy";
import { onWholePixels } from "./picture";
import { signedHash } from "./noise";

/** Below this a look is invisible and is not drawn. */
const MIN_AMOUNT = 0.005;

/** The colour at an opacity for a gradient stop; a colour that is not hex takes the kind's own. */
export function stopColour(colour: string, alpha: number, fallback: string): string {
  const [r, g, b] = hexToRgb(colour) ?? hexToRgb(fallback) ?? [0, 0, 0];
  return `rgba(${r},${g},${b},${Math.min(1, Math.max(0, alpha)).toFixed(4)})`;
}

const VIGNETTE = "effects.vignette";

/**
 * The vignette at full strength, kept on a work canvas: its stops are the strength times a fixed
 * curve, so the faded vignette is this picture drawn at that alpha, and a blit costs a fraction of
 * a full-frame radial gradient.
 */
function vignettePicture(env: FrameCall["env"], e: Effect, W: number, H: number) {
  const work = env.scratch(VIGNETTE, W, H);
  if (!work) return null;
  const soft = clamp01(e.softness);
  const key = `${W}x${H} ${e.color} ${soft}`;
  const held = env.cache<string>(VIGNETTE);
  if (held.get("drawn") === key && !work.fresh) return work;
  const q = work.ctx;
  q.save();
  q.setTransform(1, 0, 0, 1, 0, 0);
  q.globalAlpha = 1;
  q.globalCompositeOperation = "copy";
  const gradient = q.createRadialGradient(
    W / 2,
    H / 2,
    Math.min(W, H) * (0.25 + 0.3 * (1 - soft)),
    W / 2,
    H / 2,
    0.62 * Math.hypot(W, H),
  );
  gradient.addColorStop(0, stopColour(e.color, 0, "#000000"));
  for (let i = 1; i <= 6; i++) {
    const g = i / 6;
    gradient.addColorStop(g, stopColour(e.color, g * g * (3 - 2 * g), "#000000"));
  }
  q.fillStyle = gradient;
  q.fillRect(0, 0, W, H);
  q.restore();
  held.set("drawn", key);
  return work;
}

export function drawVignette(ctx: Ctx2D, e: Effect, { env, W, H, timing }: FrameCall): void {
  const c2 = easeOutCubic(timing.weight) * clamp01(e.dim);
  if (!(c2 >= MIN_AMOUNT) || !(W >= 1 && H >= 1)) return;
  const picture = vignettePicture(env, e, Math.ceil(W), Math.ceil(H));
  if (!picture) return;
  ctx.save();
  ctx.globalAlpha *= c2;
  ctx.drawImage(picture.canvas, 0, 0, Math.ceil(W), Math.ceil(H), 0, 0, Math.ceil(W), Math.ceil(H));
  ctx.restore();
}

/** Height of each letterbox bar in pixels. */
export const letterboxHeight = (e: Pick<Effect, "size">, H: number, weight: number): number =>
  H * clamp01(e.size) * 0.4 * easeOutCubic(weight);

export function drawLetterbox(ctx: Ctx2D, e: Effect, { W, H, timing }: FrameCall): void {
  const d = letterboxHeight(e, H, timing.weight);
  if (!(d >= 0.5)) return;
  ctx.save();
  ctx.fillStyle = e.color;
  ctx.fillRect(0, 0, W, d);
  ctx.fillRect(0, H - d, W, d);
  // A faint edge on each bar's inner row.
  ctx.fillStyle = "rgba(255,255,255,0.08)";
  ctx.fillRect(0, d - 1, W, 1);
  ctx.fillRect(0, H - d, W, 1);
  ctx.restore();
}

/** Fills the disc a radial gradient of radius r about (x, y) covers: beyond it the gradient is transparent. */
function fillDisc(ctx: Ctx2D, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fill();
}

/** Most rows of pixels a band spans: the stretches are filled band by band. */
const BAND_ROWS = 16;

/** The first column whose pixel centre lies at or right of x − half, and the first right of x + half beyond it. */
const firstColumn = (x: number, half: number) => Math.ceil(x - half - 0.5);
const pastColumn = (x: number, half: number) => Math.floor(x + half - 0.5) + 1;

/**
 * The runs of whole pixels over rows [j0, j1) of the disc of radius r about (x, y) that lie within
 * one stretch between `stops` on every row of their band (the outermost reaching out to the disc's
 * rim, beyond which the gradient is transparent), and those an inner stop's circle crosses.
 */
function discRuns(
  x: number,
  y: number,
  r: number,
  stops: readonly [number, unknown][],
  j0: number,
  j1: number,
): { within: Rect[][]; crossed: Rect[] } {
  const last = stops.length - 2;
  const within: Rect[][] = Array.from({ length: last + 1 }, () => []);
  const crossed: Rect[] = [];
  // Per inner circle, the columns within it on every row of the band and on some row.
  const [every0, every1, some0, some1] = [0, 1, 2, 3].map(() => new Array<number>(last).fill(0));
  const ends: number[] = [];
  for (let j = j0; j < j1; j += BAND_ROWS) {
    const h = Math.min(BAND_ROWS, j1 - j);
    const [d0, d1] = [j + 0.5 - y, j + h - 0.5 - y];
    const near = d0 <= 0 && d1 >= 0 ? 0 : Math.min(Math.abs(d0), Math.abs(d1));
    const far = Math.max(Math.abs(d0), Math.abs(d1));
    const width = (rho: number, d: number) => (rho > d ? Math.sqrt(rho * rho - d * d) : -1);
    ends.length = 0;
    const rim = width(r, near);
    if (rim < 0) continue;
    ends.push(firstColumn(x, rim), pastColumn(x, rim));
    for (let k = 0; k < last; k++) {
      const rho = stops[k + 1][0] * r;
      const [wFar, wNear] = [width(rho, far), width(rho, near)];
      [every0[k], every1[k]] = wFar >= 0 ? [firstColumn(x, wFar), pastColumn(x, wFar)] : [0, 0];
      [some0[k], some1[k]] = wNear >= 0 ? [firstColumn(x, wNear), pastColumn(x, wNear)] : [0, 0];
      if (every1[k] > every0[k]) ends.push(every0[k], every1[k]);
      if (some1[k] > some0[k]) ends.push(some0[k], some1[k]);
    }
    ends.sort((a, b) => a - b);
    for (let n = 1; n < ends.length; n++) {
      const [i0, i1] = [ends[n - 1], ends[n]];
      if (!(i1 > i0)) continue;
      // Each circle's columns start and end only at `ends`: the run's first column stands for all.
      let [outside, crosses] = [0, false];
      for (let k = 0; k < last; k++) {
        const [all, any] = [i0 >= every0[k] && i0 < every1[k], i0 >= some0[k] && i0 < some1[k]];
        if (!all) outside++;
        if (any && !all) crosses = true;
      }
      const run = { x: i0, y: j, w: i1 - i0, h };
      if (crosses) crossed.push(run);
      else within[outside].push(run);
    }
  }
  return { within, crossed };
}

/**
 * Fills the disc of radius r about (x, y) with a radial gradient through `stops` (offsets from 0
 * to 1, the last at 1, transparent). A gradient of more than two stops costs about four times as
 * much a pixel as one of two, so on whole pixels the disc is cut into bands of rows and each band
 * into runs of whole pixels, which meet without a seam: a run wholly within one stretch between
 * two stops is filled by a two-stop gradient of its own, a run a stop's circle crosses by the one
 * gradient. Either way each pixel takes the colour the one gradient gives it; the disc's rim needs
 * no path, as the gradient is transparent there.
 */
export function fillRadialDisc(ctx: Ctx2D, x: number, y: number, r: number, stops: readonly [number, string][]): void {
  const { f } = ctx.getTransform();
  const [j0, j1] = [Math.max(-f, Math.floor(y - r)), Math.min(ctx.canvas.height - f, Math.ceil(y + r))];
  const one = () => {
    const g = ctx.createRadialGradient(x, y, 0, x, y, r);
    for (const [at, colour] of stops) g.addColorStop(at, colour);
    return g;
  };
  if (stops.length <= 2 || !onWholePixels(ctx) || !(r >= 8) || j1 - j0 > 4096) {
    ctx.fillStyle = one();
    fillDisc(ctx, x, y, r);
    return;
  }
  const { within, crossed } = discRuns(x, y, r, stops, j0, j1);
  const fillRuns = (list: readonly Rect[], style: CanvasGradient) => {
    if (list.length === 0) return;
    ctx.fillStyle = style;
    ctx.beginPath();
    for (const q of list) ctx.rect(q.x, q.y, q.w, q.h);
    ctx.fill();
  };
  const stretch = (k: number) => {
    const g = ctx.createRadialGradient(x, y, stops[k][0] * r, x, y, stops[k + 1][0] * r);
    g.addColorStop(0, stops[k][1]);
    g.addColorStop(1, stops[k + 1][1]);
    return g;
  };
  within.forEach((list, k) => fillRuns(list, stretch(k)));
  fillRuns(crossed, one());
}

export function drawLightLeak(ctx: Ctx2D, e: Effect, { W, H, t, timing }: FrameCall): void {
  const c2 = easeOutCubic(timing.weight) * clamp01(e.strength);
  if (!(c2 >= MIN_AMOUNT)) return;
  const D = Math.max(W, H);
  const right = e.corner === "tr" || e.corner === "br";
  const bottom = e.corner === "bl" || e.corner === "br";
  const el = t - e.start;
  const u = 0.3 + 1.2 * clamp01(e.bob);
  const x = (right ? 1.05 : -0.05) * W + (right ? -1 : 1) * 0.08 * Math.sin(el * u) * W;
  const y = (bottom ? 1.05 : -0.05) * H + (bottom ? -1 : 1) * 0.06 * Math.cos(0.7 * el * u) * H;
  const R = D * Math.max(0.2, e.size) * (1 + 0.06 * Math.sin(0.5 * el * u));
  if (!(R > 0)) return;
  ctx.save();
  ctx.globalCompositeOperation = "screen";
  const leak = (alpha: number) => stopColour(e.color, alpha * c2, "#ff9a3c");
  // Beyond its radius the gradient is transparent, which "screen" leaves as it is.
  fillRadialDisc(ctx, x, y, R, [
    [0, leak(0.85)],
    [0.35, leak(0.5)],
    [0.7, leak(0.16)],
    [1, leak(0)],
  ]);
  const [hx, hy] = [x + (right ? -0.5 : 0.5) * R, y + (bottom ? -0.35 : 0.35) * R];
  const core = ctx.createRadialGradient(hx, hy, 0, hx, hy, 0.6 * R);
  core.addColorStop(0, `rgba(255,255,255,${(0.28 * c2).toFixed(4)})`);
  core.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = core;
  fillDisc(ctx, hx, hy, 0.6 * R);
  ctx.restore();
}

export interface GradeLook {
  key: string;
  label: string;
  filter: string;
  tint?: { colour: string; opacity: number; blend: GlobalCompositeOperation };
}

/** The looks of a colour grade, in the order the editor offers them. */
export const gradeLooks: readonly GradeLook[] = [
  {
    key: "warm",
    label: "Warm",
    filter: "saturate(1.1) contrast(1.03)",
    tint: { colour: "#ff8a2a", opacity: 0.32, blend: "soft-light" },
  },
  {
    key: "cool",
    label: "Cool",
    filter: "saturate(1.05) contrast(1.03)",
    tint: { colour: "#2a7dff", opacity: 0.32, blend: "soft-light" },
  },
  { key: "mono", label: "Mono", filter: "saturate(0) contrast(1.06)" },
  {
    key: "faded",
    label: "Faded",
    filter: "contrast(0.82) brightness(1.06) saturate(0.85)",
    tint: { colour: "#d8d4cc", opacity: 0.1, blend: "screen" },
  },
  { key: "vivid", label: "Vivid", filter: "saturate(1.45) contrast(1.1)" },
  {
    key: "noir",
    label: "Noir",
    filter: "saturate(0) contrast(1.35) brightness(0.96)",
    tint: { colour: "#000000", opacity: 0.1, blend: "multiply" },
  },
];

/** The look a grade draws: its variant's, or warm for a variant it does not know. */
export const gradeLookOf = (variant: string): GradeLook => gradeLooks.find((l) => l.key === variant) ?? gradeLooks[0];

export function drawGrade(ctx: Ctx2D, e: Effect, { env, timing }: FrameCall): void {
  const c2 = easeOutCubic(timing.weight) * clamp01(e.strength);
  if (!(c2 >= MIN_AMOUNT)) return;
  const look = gradeLookOf(e.variant);
  // The look's colour functions as fewer one-matrix passes where this canvas draws them alike:
  // an unfiltered copy then goes back under them. Otherwise the copy is filtered on its way (cheaper
  // than filtering a draw that blends onto the frame).
  const matrix = fewerPasses(ctx, env, look.filter);
  const copy = copyFrame(ctx, env, matrix ? "none" : look.filter);
  if (!copy) return;
  const { width, height } = ctx.canvas;
  ctx.save();
  // The copy is in device pixels: it goes back at the identity, whatever transform the frame is
  // under (a shake would otherwise lay a shifted, scaled ghost over the frame).
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  const alpha = ctx.globalAlpha;
  ctx.globalAlpha = alpha * c2;
  if (matrix) ctx.filter = matrix;
  ctx.drawImage(copy.canvas, 0, 0, width, height, 0, 0, width, height);
  ctx.filter = "none";
  if (look.tint) {
    ctx.globalAlpha = alpha * c2 * look.tint.opacity;
    ctx.globalCompositeOperation = look.tint.blend;
    ctx.fillStyle = look.tint.colour;
    ctx.fillRect(0, 0, width, height);
  }
  ctx.restore();
}

const GRAIN_TILE = 256;

/**
 * The grain tile's grey levels, 96 … 223: a 31-bit linear congruential generator from 7, one step
 * per pixel in row order. The product passes 2^53, so it is taken modulo 2^32 (Math.imul) and
 * masked to 31 bits, which keeps the low bits exact.
 */
export function grainTileLevels(): Uint8Array {
  const levels = new Uint8Array(GRAIN_TILE * GRAIN_TILE);
  let state = 7;
  for (let i = 0; i < levels.length; i++) {
    state = (Math.imul(state, 1103515245) + 12345) & 0x7fffffff;
    levels[i] = 96 + ((state >> 8) % 128);
  }
  return levels;
}

const GRAIN_SCALED = "effects.grainScaled";

/**
 * The tile blown up by k once, smoothly and seamlessly (its neighbours drawn round it), so the
 * frame's fill repeats it pixel for pixel instead of resampling every pixel of the frame.
 */
function scaledGrainTile(env: FrameCall["env"], tile: CanvasImageSource, side: number) {
  const held = env.cache<CanvasImageSource>(GRAIN_SCALED);
  const known = held.get(String(side));
  if (known) return known;
  // A few grain sizes at once at most (one per grain effect on screen).
  if (held.size >= 4) held.clear();
  const g = env.canvas(side, side);
  if (!g) return null;
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = "high";
  for (let dy = -1; dy <= 1; dy++)
    for (let dx = -1; dx <= 1; dx++) g.drawImage(tile, 0, 0, GRAIN_TILE, GRAIN_TILE, dx * side, dy * side, side, side);
  held.set(String(side), g.canvas as CanvasImageSource);
  return g.canvas as CanvasImageSource;
}

/**
 * Fills [0, w) × [0, h) with the square `tile` of `side` pixels repeated from (−ox, −oy). On whole
 * pixels the tiles are laid whole, one by one, each a plain copy: a pattern fill costs half as
 * much again working out each pixel's place in the tile, and a copy of part of a tile as much.
 */
export function fillRepeating(
  ctx: Ctx2D,
  tile: CanvasImageSource,
  side: number,
  ox: number,
  oy: number,
  w: number,
  h: number,
): void {
  ctx.save();
  if (onWholePixels(ctx) && [side, ox, oy].every(Number.isInteger) && side > 0) {
    ctx.beginPath();
    ctx.rect(0, 0, w, h);
    ctx.clip();
    for (let ty = -oy; ty < h; ty += side)
      for (let tx = -ox; tx < w; tx += side) if (tx + side > 0 && ty + side > 0) ctx.drawImage(tile, tx, ty);
  } else {
    const pattern = ctx.createPattern(tile, "repeat");
    if (pattern) {
      ctx.translate(-ox, -oy);
      ctx.fillStyle = pattern;
      ctx.fillRect(ox, oy, w, h);
    }
  }
  ctx.restore();
}

export function drawGrain(ctx: Ctx2D, e: Effect, { env, W, H, t, timing }: FrameCall): void {
  const c2 = easeOutCubic(timing.weight) * clamp01(e.strength);
  if (!(c2 >= MIN_AMOUNT)) return;
  const k = ((1 + 2.5 * clamp01(e.scale)) * Math.min(W, H)) / 1080;
  if (!(k > 0)) return;
  // Not the backdrop's grain: a tile of its own, made once.
  const tile = env.scratch("effects.grainTile", GRAIN_TILE, GRAIN_TILE);
  if (!tile) return;
  if (tile.fresh) {
    const pixels = tile.ctx.createImageData(GRAIN_TILE, GRAIN_TILE);
    grainTileLevels().forEach((v, i) => pixels.data.set([v, v, v, 255], i * 4));
    tile.ctx.putImageData(pixels, 0, 0);
  }
  const side = Math.max(1, Math.round(GRAIN_TILE * k));
  const scaled = scaledGrainTile(env, tile.canvas, side);
  if (!scaled) return;
  // The grain jumps 24 times a second; whole-pixel offsets keep the fill a plain repeat.
  const f = Math.floor(24 * t);
  const ox = Math.round(((signedHash(f) + 1) / 2) * GRAIN_TILE * k);
  const oy = Math.round(((signedHash(f + 977) + 1) / 2) * GRAIN_TILE * k);
  ctx.save();
  ctx.globalAlpha *= 0.55 * c2;
  ctx.globalCompositeOperation = "overlay";
  fillRepeating(ctx, scaled, side, ox, oy, W + 1, H + 1);
  ctx.restore();
}
