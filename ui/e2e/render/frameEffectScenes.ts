// Frame and camera effects in the browser: the shared effect fixture under the page's own canvases
// and caches, sheets of each kind's variants at entrance, hold and exit, and the probes' drawings.
// The camera kinds are applied here as the compositor applies them.
import { pageMedia } from "../../src/media/pageMedia";
import { decodeGif } from "../../src/media/stickers";
import type { Effect, EffectKind } from "../../src/model/elements/effect";
import { newEffect } from "../../src/model/elements/effectCatalogue";
import type { StickerMedia } from "../../src/model/stickerMedia";
import type { RenderEnv } from "../../src/render/env";
import { cameraShakeAt, drawGlitch, drawSplitEffect, splitEffectAt } from "../../src/render/effects/camera";
import { drawFrameEffect } from "../../src/render/effects/frame";
import { fewerPasses } from "../../src/render/effects/colourMatrix";
import { fillRadialDisc, fillRepeating, gradeLooks } from "../../src/render/effects/looks";
import { roundRectPath } from "../../src/render/text/path";
import {
  drawFixtureCard,
  drawFixtureSource,
  effectFixture,
  fixtureRegions,
  SOURCE_H,
  SOURCE_W,
} from "../../src/testing/effectFixture";

const stickers = new Map<string, StickerMedia>();
export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia, sticker: (file) => stickers.get(file) };

let source: HTMLCanvasElement | null = null;
function fixtureSource(): HTMLCanvasElement {
  if (!source) {
    source = document.createElement("canvas");
    [source.width, source.height] = [SOURCE_W, SOURCE_H];
    drawFixtureSource(source.getContext("2d")!);
  }
  return source;
}

/** A 3:2 picture sticker: a blue tile with a yellow star. */
function pictureSticker(): StickerMedia {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [90, 60];
  const g = canvas.getContext("2d")!;
  g.fillStyle = "#2563eb";
  roundRectPath(g, 0, 0, 90, 60, 12);
  g.fill();
  g.fillStyle = "#facc15";
  g.beginPath();
  for (let i = 0; i < 10; i++) {
    const r = i % 2 === 0 ? 24 : 10;
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    g.lineTo(45 + r * Math.cos(a), 32 + r * Math.sin(a));
  }
  g.fill();
  return { kind: "image", width: 90, height: 60, frame: () => canvas };
}

/**
 * Loads the fonts (Manrope weights, the emoji stand-in's subset) and the stickers: the picture and
 * a GIF of red, blue and green frames, 0.1 s each.
 */
export async function prepare(
  fonts: Record<string, string>,
  emoji: { url: string; unicodeRange: string },
  gif: number[],
): Promise<void> {
  for (const [weight, url] of Object.entries(fonts)) {
    const face = new FontFace("Manrope", `url(${url})`, { weight });
    await face.load();
    document.fonts.add(face);
  }
  const face = new FontFace("Segoe UI Emoji", `url(${emoji.url})`, { unicodeRange: emoji.unicodeRange });
  await face.load();
  document.fonts.add(face);
  stickers.set("star.png", pictureSticker());
  const decoded = await decodeGif(new Uint8Array(gif).buffer);
  if (!decoded) throw new Error("the GIF did not decode");
  stickers.set("rgb.gif", decoded);
}

/** Every sheet runs from 0 to 3 s, but confetti, which has fallen out of the frame long before. */
export const SHEET_END = 3;
const CONFETTI_END = 1.2;

function fx(kind: EffectKind, patch: Partial<Effect> = {}, i = 0): Effect {
  return { ...newEffect(kind, 0, 60, [], `${kind}-${i}`), start: 0, end: SHEET_END, ...patch };
}

const all = (kind: EffectKind, patches: Partial<Effect>[]) => patches.map((p, i) => fx(kind, p, i));
/** One tile per patch. */
const each = (kind: EffectKind, patches: Partial<Effect>[]) => patches.map((p, i) => [fx(kind, p, i)]);

/** A sheet is a list of tiles, each the effects of one frame: one tile fills 640 × 360, more make a grid of 320 × 180. */
export const sheets: Record<string, Effect[][]> = {
  sticker: [
    all("sticker", [
      { lx: 0.12, ly: 0.3, motion: "pop", text: "👍" },
      { lx: 0.32, ly: 0.3, motion: "bounce", text: "🎉", bob: 1 },
      { lx: 0.52, ly: 0.3, motion: "wiggle", text: "🔥", bob: 1 },
      { lx: 0.72, ly: 0.3, motion: "float", text: "👀", bob: 1 },
      { lx: 0.9, ly: 0.3, motion: "spin", text: "⭐", bob: 0.6, rotate: 20 },
      { lx: 0.2, ly: 0.75, source: "image", file: "star.png", size: 0.2, reverse: true, rotate: -15, motion: "wiggle" },
      { lx: 0.5, ly: 0.75, source: "gif", file: "rgb.gif", size: 0.12, strength: 0.6, motion: "bounce" },
      { lx: 0.8, ly: 0.75, source: "image", file: "missing.png" },
    ]),
  ],
  confetti: [
    all("confetti", [
      { lx: 0.3, ly: 0.6, number: 120, end: CONFETTI_END },
      { lx: 0.75, ly: 0.5, number: 400, softness: 0, color: "#ff4d4d", size: 0.01, end: CONFETTI_END },
    ]),
  ],
  lowerthird: [
    all("lowerthird", [
      { lx: 0.25, ly: 0.2, text: "Ada Lovelace", body: "Engineer" },
      { lx: 0.72, ly: 0.45, side: "right", outline: false, pillShape: "pill", textColor: "#141414", color: "#3b82f6" },
      { lx: 0.25, ly: 0.72, text: "Name only", body: "", pillShape: "square", pillSize: 0.8 },
      { lx: 0.72, ly: 0.86, text: "", body: "", color: "#4ade80" },
    ]),
  ],
  steps: [
    all("steps", [
      { lx: 0.5, ly: 0.1 },
      { lx: 0.3, ly: 0.45, number: 7, count: 5, text: "", outline: false, pillShape: "pill", textColor: "#141414" },
      { lx: 0.7, ly: 0.62, number: 2, count: 12, text: "Upload", pillShape: "square", color: "#60a5fa" },
      { lx: 0.5, ly: 0.88, number: 1, count: 1, text: "Done", outline: false, color: "#141414", pillSize: 0.7 },
    ]),
  ],
  vignette: each("vignette", [{}, { dim: 1, softness: 0 }, { softness: 1, color: "#1e3a8a" }, { dim: 0.3 }]),
  letterbox: each("letterbox", [{}, { size: 1 }, { size: 0.15, color: "#1f2937" }, { size: 0.5, color: "#ffffff" }]),
  leak: each("leak", [{ corner: "tl" }, { corner: "tr" }, { corner: "bl", color: "#ff4d8d" }, { corner: "br", size: 1, bob: 1 }]),
  grade: each(
    "grade",
    gradeLooks.map((l) => ({ variant: l.key, strength: 1 })),
  ),
  grain: each("grain", [{}, { strength: 1, scale: 0 }, { strength: 1, scale: 1 }, { strength: 0.15 }]),
  shake: each("shake", [{ scale: 0.6 }, { scale: 1, flash: 1 }, { scale: 0.2, flash: 0 }, { scale: 1, flash: 0.2 }]),
  glitch: each("glitch", [{}, { strength: 1, count: 16 }, { strength: 0.3, count: 1 }, { strength: 1, count: 3 }]),
  split: each("split", [
    { ...fixtureRegions.button },
    { ...fixtureRegions.card, side: "right", lx: 0.26, ly: 0.5, color: "#60a5fa", textColor: "#60a5fa", bob: 0 },
    { ...fixtureRegions.icon, lx: 0.95, ly: 0.05, scale: 1, strength: 1 },
    { ...fixtureRegions.title, lx: 0.7, ly: 0.85, dim: 0, softness: 0, color: "#ffffff" },
  ]),
};

/** The moment each phase shows, by the kind's own transition (a shake or a glitch by its span). */
export function phaseTime(kind: string, phase: string): number {
  const transition = newEffect(kind as EffectKind, 0, 60, [], "x").transition;
  if (kind === "confetti") return phase === "entrance" ? 0.1 : phase === "exit" ? CONFETTI_END - 0.1 : 0.5;
  if (kind === "shake" || kind === "glitch")
    return phase === "entrance" ? 0.1 * SHEET_END : phase === "exit" ? 0.85 * SHEET_END : 0.5 * SHEET_END;
  if (phase === "entrance") return 0.5 * transition;
  if (phase === "exit") return SHEET_END - 0.35 * transition;
  return 1.4;
}

/** One frame as the compositor draws it: the shake round it all, the split's move, the effects, the flash, the glitch. */
export function drawFrame(ctx: CanvasRenderingContext2D, W: number, H: number, effects: Effect[], t: number): void {
  const f = effectFixture(W, H);
  const g = f.geometry;
  const picture = fixtureSource();
  ctx.save();
  const shake = cameraShakeAt(effects, t, W, H);
  if (shake) {
    ctx.translate(W / 2 + shake.dx, H / 2 + shake.dy);
    ctx.scale(shake.scale, shake.scale);
    ctx.translate(-W / 2, -H / 2);
  }
  const split = splitEffectAt(effects, t, W, H, { x: g.ox, y: g.oy, w: g.dw, h: g.dh });
  if (split) {
    ctx.fillStyle = "#3a3f4b";
    ctx.fillRect(0, 0, W, H);
    ctx.save();
    ctx.translate(split.tx, split.ty);
    ctx.scale(split.s, split.s);
    drawFixtureCard(ctx, f, picture);
    ctx.restore();
    const lead = split.active[0];
    if (lead.effect.dim > 0.01) {
      ctx.fillStyle = `rgba(0,0,0,${lead.effect.dim * 0.5 * lead.k})`;
      ctx.fillRect(0, 0, W, H);
    }
    drawSplitEffect(ctx, split, g, W, H, picture, f.radius, env);
  } else drawFixtureCard(ctx, f, picture);
  drawFrameEffect(ctx, effects, W, H, t, env);
  ctx.restore();
  if (shake && shake.flash > 0.005) {
    ctx.fillStyle = `rgba(255,255,255,${shake.flash.toFixed(3)})`;
    ctx.fillRect(0, 0, W, H);
  }
  drawGlitch(ctx, effects, W, H, t, env);
}

/** Draws a sheet at t on the canvas, tile by tile. */
export function drawSheet(ctx: CanvasRenderingContext2D, tiles: Effect[][], t: number): void {
  if (tiles.length === 1) return drawFrame(ctx, 640, 360, tiles[0], t);
  const tile = document.createElement("canvas");
  [tile.width, tile.height] = [320, 180];
  const g = tile.getContext("2d")!;
  tiles.forEach((effects, i) => {
    drawFrame(g, 320, 180, effects, t);
    ctx.drawImage(tile, (i % 2) * 320, Math.floor(i / 2) * 180);
  });
}

export const sheetSize = (kind: string): [number, number] =>
  sheets[kind].length === 1 ? [640, 360] : [640, 180 * Math.ceil(sheets[kind].length / 2)];

export function sheetScene(ctx: CanvasRenderingContext2D, kind: string, phase: string): void {
  drawSheet(ctx, sheets[kind], phaseTime(kind, phase));
}

/** A grade drawn under a shake's transform, either under it (as the frame effects run) or at the identity. */
export function gradeUnderShake(ctx: CanvasRenderingContext2D, atIdentity: boolean): void {
  const [W, H] = [640, 360];
  const f = effectFixture(W, H);
  const grade = fx("grade", { variant: "noir", strength: 1 });
  const shake = { dx: 9, dy: -6, scale: 1.05 };
  ctx.save();
  ctx.translate(W / 2 + shake.dx, H / 2 + shake.dy);
  ctx.scale(shake.scale, shake.scale);
  ctx.translate(-W / 2, -H / 2);
  drawFixtureCard(ctx, f, fixtureSource());
  if (atIdentity) ctx.setTransform(1, 0, 0, 1, 0, 0);
  drawFrameEffect(ctx, [grade], W, H, 1.5, env);
  ctx.restore();
}

const largestDifference = (a: Uint8ClampedArray, b: Uint8ClampedArray) => {
  let most = 0;
  for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
  return most;
};

/**
 * Each grade look's filter over the fixture card as its chain of functions and as the fewer
 * passes the grade draws: whether the grade took fewer, and the largest channel difference.
 */
export function gradeFilterProbe(): { key: string; fewer: boolean; difference: number }[] {
  const [W, H] = [640, 360];
  const card = document.createElement("canvas");
  [card.width, card.height] = [W, H];
  drawFixtureCard(card.getContext("2d")!, effectFixture(W, H), fixtureSource());
  const through = (filter: string | null) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [W, H];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    ctx.filter = filter ?? "none";
    ctx.drawImage(card, 0, 0);
    return ctx.getImageData(0, 0, W, H).data;
  };
  const frame = document.createElement("canvas").getContext("2d")!;
  return gradeLooks.map((look) => {
    const fewer = fewerPasses(frame, env, look.filter);
    return { key: look.key, fewer: fewer !== null, difference: largestDifference(through(look.filter), through(fewer)) };
  });
}

/**
 * A four-stop radial fill over the fixture card, drawn in two-stop stretches (on whole pixels) and
 * as one gradient (under a half-pixel shift, where it falls back to that), against the one
 * gradient: the largest channel difference of each.
 */
export function radialDiscProbe(): { stretches: number; shifted: number } {
  const [W, H] = [640, 360];
  const stops: [number, string][] = [
    [0, "rgba(255,154,60,0.85)"],
    [0.35, "rgba(255,154,60,0.5)"],
    [0.7, "rgba(255,154,60,0.16)"],
    [1, "rgba(255,154,60,0)"],
  ];
  const f = effectFixture(W, H);
  const draw = (how: "stretches" | "shifted" | "one") => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [W, H];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    drawFixtureCard(ctx, f, fixtureSource());
    ctx.globalCompositeOperation = "screen";
    const [x, y, r] = [W * 0.9, -20.3, 410.7];
    if (how === "one") {
      const g = ctx.createRadialGradient(x, y, 0, x, y, r);
      for (const [at, c] of stops) g.addColorStop(at, c);
      ctx.fillStyle = g;
      ctx.beginPath();
      ctx.arc(x, y, r, 0, 2 * Math.PI);
      ctx.fill();
    } else if (how === "shifted") {
      ctx.translate(0.5, 0);
      fillRadialDisc(ctx, x - 0.5, y, r, stops);
    } else fillRadialDisc(ctx, x, y, r, stops);
    return ctx.getImageData(0, 0, W, H).data;
  };
  const one = draw("one");
  return { stretches: largestDifference(draw("stretches"), one), shifted: largestDifference(draw("shifted"), one) };
}

/**
 * A noise tile repeated over the fixture card under overlay at part alpha, laid tile by tile on
 * whole pixels and by the canvas's own pattern fill, from several offsets and over rectangles
 * smaller than the canvas: the largest channel difference of each.
 */
export function repeatProbe(): number[] {
  const [W, H, side] = [640, 360, 97];
  const tile = document.createElement("canvas");
  [tile.width, tile.height] = [side, side];
  const t = tile.getContext("2d")!;
  const noise = t.createImageData(side, side);
  for (let i = 0; i < noise.data.length; i += 4) {
    const v = (Math.imul(i + 1, 2654435761) >>> 24) & 255;
    noise.data.set([v, 255 - v, (v * 7) & 255, 255], i);
  }
  t.putImageData(noise, 0, 0);
  const f = effectFixture(W, H);
  const draw = (tiles: boolean, [ox, oy, w, h]: number[]) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [W, H];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    drawFixtureCard(ctx, f, fixtureSource());
    ctx.globalAlpha = 0.4;
    ctx.globalCompositeOperation = "overlay";
    if (tiles) fillRepeating(ctx, tile, side, ox, oy, w, h);
    else {
      ctx.translate(-ox, -oy);
      ctx.fillStyle = ctx.createPattern(tile, "repeat")!;
      ctx.fillRect(ox, oy, w, h);
    }
    return ctx.getImageData(0, 0, W, H).data;
  };
  const cases = [
    [0, 0, W + 1, H + 1],
    [13, 96, W + 1, H + 1],
    [97, 40, W, H],
    [50, 7, 300, 181],
  ];
  return cases.map((c) => largestDifference(draw(true, c), draw(false, c)));
}

// For the benchmark, which drives the same fixture frame by frame.
export {
  cameraShakeAt,
  drawFixtureCard,
  drawFrameEffect,
  drawGlitch,
  drawSplitEffect,
  effectFixture,
  fixtureSource,
  splitEffectAt,
};

/** One large emoji sticker in the middle, fully in. */
export function emojiScene(ctx: CanvasRenderingContext2D): void {
  drawFrame(ctx, 640, 360, [fx("sticker", { text: "👍", size: 0.5, lx: 0.5, ly: 0.5 })], 1.5);
}

/** One large GIF sticker in the middle, started at `start`, drawn at t. */
export function gifScene(ctx: CanvasRenderingContext2D, start: number, t: number): void {
  const gif = fx("sticker", {
    source: "gif",
    file: "rgb.gif",
    size: 0.5,
    lx: 0.5,
    ly: 0.5,
    start,
    end: start + 3,
    transition: 0.05,
  });
  drawFrame(ctx, 640, 360, [gif], t);
}
