// Lens and lift effects in the browser: sheets of each kind's variants on the shared effect
// fixture, reveal sheets by mode with every direction, and the probes' drawings.
import type { Effect, EffectKind } from "../../src/model/elements/effect";
import { newEffect } from "../../src/model/elements/effectCatalogue";
import { regionRect } from "../../src/render/effects/geometry";
import { dimAround, drawFilteredRegionCopy, drawRegionCopy } from "../../src/render/effects/picture";
import type { RenderEnv } from "../../src/render/env";
import type { Rect } from "../../src/render/types";
import { fillSheen } from "../../src/render/effects/lifts";
import { drawRegionEffect } from "../../src/render/effects/region";
import {
  PICTURE_H,
  PICTURE_W,
  PICTURE_X,
  PICTURE_Y,
  SOURCE_H,
  SOURCE_W,
  drawFixtureCard,
  effectFixture,
  fixtureRegions,
  inCard,
  type FixtureRegion,
} from "../../src/testing/effectFixture";
import { env, fixtureSource, prepare, SHEET_END } from "./effectScenes";

export { prepare, SHEET_END };

function fx(
  kind: EffectKind,
  region: FixtureRegion | Pick<Effect, "x" | "y" | "w" | "h">,
  patch: Partial<Effect> = {},
  i = 0,
): Effect {
  const area = typeof region === "string" ? fixtureRegions[region] : region;
  return { ...newEffect(kind, 0, 60, [], `${kind}-${i}`), start: 0, end: SHEET_END, ...area, ...patch };
}

const sheet = (kind: EffectKind, rows: [FixtureRegion, Partial<Effect>][]): Effect[] =>
  rows.map(([region, patch], i) => fx(kind, region, patch, i));

const DIRECTIONS = ["left", "right", "up", "down", "center", "dissolve", "blinds", "pop"] as const;

/** Eight regions in two rows over the zoomed view, one per direction. */
function revealSheet(mode: Effect["mode"], patch: Partial<Effect> = {}): Effect[] {
  return DIRECTIONS.map((direction, i) =>
    fx(
      "reveal",
      { x: 0.15 + (i % 4) * 0.16, y: i < 4 ? 0.18 : 0.48, w: 0.14, h: 0.24 },
      { mode, direction, outline: i % 2 === 0, text: i === 2 ? "Hidden" : "", ...patch },
      i,
    ),
  );
}

/** Each kind's variants on several regions of the fixture. */
export const sheets: Record<string, Effect[]> = {
  reveal: sheet("reveal", [
    ["button", { mode: "pixelate", direction: "left", text: "Secret" }],
    ["card", { mode: "blur", direction: "center" }],
    ["title", { mode: "solid", direction: "blinds", text: "Redacted", color: "#1f2937", textColor: "#ffd640" }],
    ["icon", { mode: "dim", direction: "pop", outline: false }],
    ["menu", { mode: "pixelate", direction: "dissolve", scale: 1, flash: 1 }],
  ]),
  loupe: sheet("loupe", [
    ["card", { follow: true }],
    ["button", { follow: false, shape: "rounded", size: 0.16, color: "#ffd640" }],
    ["icon", { follow: false, shape: "pill", size: 0.12, scale: 1 }],
    ["menu", { follow: false, shape: "hex", size: 0.14, x: 0.02, y: 0.16, w: 0.05, h: 0.05 }],
  ]),
  focus: sheet("focus", [["card", { outline: true }]]),
  focusFollow: sheet("focus", [["card", { follow: true, size: 0.2, scale: 1, dim: 0.4, softness: 0.3 }]]),
  inset: sheet("inset", [
    ["button", { lx: 0.66, ly: 0.62, outline: true, color: "#111827" }],
    ["icon", { lx: 0.22, ly: 0.24, scale: 1, pillSize: 0.5, color: "#ffd640", outline: false }],
  ]),
  isolate: sheet("isolate", [["card", { outline: true, color: "#ffd640" }]]),
  isolateSoft: sheet("isolate", [["button", { dim: 0.8, softness: 1, scale: 1 }]]),
  colorpop: sheet("colorpop", [["card", {}]]),
  colorpopOutlined: sheet("colorpop", [["button", { outline: true, color: "#ffd640", strength: 0.6 }]]),
  hover: sheet("hover", [
    ["card", { outline: true }],
    ["button", { bob: 1, scale: 1 }],
  ]),
  wiggle: sheet("wiggle", [
    ["button", {}],
    ["icon", { bob: 1, scale: 1 }],
  ]),
  popup: sheet("popup", [["button", { outline: true }]]),
  popupPlain: sheet("popup", [["icon", { dim: 0, scale: 1 }]]),
  flip: sheet("flip", [
    ["button", { direction: "left" }],
    ["card", { direction: "down", color: "#3b82f6" }],
  ]),
  elastic: sheet("elastic", [
    ["button", {}],
    ["icon", { count: 4, scale: 1 }],
  ]),
  jolt: sheet("jolt", [
    ["button", { outline: true }],
    ["menu", { outline: false, count: 6, scale: 1 }],
  ]),
  blurin: sheet("blurin", [
    ["card", {}],
    ["button", { scale: 1 }],
  ]),
  dimmer: sheet("dimmer", [
    ["card", { outline: true }],
    ["button", { strength: 0, dim: 0.8 }],
  ]),
  revealPixelate: revealSheet("pixelate", { scale: 1 }),
  revealBlur: revealSheet("blur"),
  revealSolid: revealSheet("solid"),
  revealDim: revealSheet("dim"),
  revealReverse: revealSheet("pixelate", { reverse: true }).map((e, i) => ({
    ...e,
    mode: (["pixelate", "blur", "solid", "dim"] as const)[i % 4],
  })),
};

/** The moment each phase shows: by the kind's own transition, or through a reveal's clearing. */
export function phaseTime(name: string, phase: string): number {
  const first = sheets[name][0];
  if (first.kind === "reveal") {
    // Cleared from 1.21 s to 2.01 s (phase 0.55, 0.8 s): covered, part way and nearly clear.
    return { entrance: 0.4, hold: 1.57, exit: 1.9 }[phase] ?? 1.57;
  }
  // A flip's back face shows only in the first part of its turn.
  if (phase === "entrance") return (first.kind === "flip" ? 0.15 : 0.5) * first.transition;
  if (phase === "exit") return SHEET_END - 0.35 * first.transition;
  return 1.4;
}

/** The fixture frame at t with the effects drawn in the card, as the compositor calls them. */
export function drawFrame(ctx: CanvasRenderingContext2D, W: number, H: number, effects: Effect[], t: number): void {
  const f = effectFixture(W, H);
  const picture = fixtureSource();
  drawFixtureCard(ctx, f, picture);
  inCard(ctx, f, () => drawRegionEffect(ctx, effects, f.geometry, f.track, t, picture, env));
}

export function sheetScene(ctx: CanvasRenderingContext2D, W: number, H: number, name: string, phase: string): void {
  drawFrame(ctx, W, H, sheets[name], phaseTime(name, phase));
}

let checks: HTMLCanvasElement | null = null;
/** A source frame whose picture is a fine black and white checkerboard: a blur shows everywhere. */
function checkerSource(): HTMLCanvasElement {
  if (!checks) {
    checks = document.createElement("canvas");
    [checks.width, checks.height] = [SOURCE_W, SOURCE_H];
    const g = checks.getContext("2d")!;
    g.fillStyle = "#ff00ff";
    g.fillRect(0, 0, SOURCE_W, SOURCE_H);
    for (let y = 0; y < PICTURE_H; y += 6)
      for (let x = 0; x < PICTURE_W; x += 6) {
        g.fillStyle = (x + y) % 12 === 0 ? "#ffffff" : "#000000";
        g.fillRect(PICTURE_X + x, PICTURE_Y + y, 6, 6);
      }
  }
  return checks;
}

/** The checkerboard card (at 60, 40, zoomed), with a focus on a region or without; answers R. */
export function focusProbe(ctx: CanvasRenderingContext2D, withFocus: boolean) {
  const f = effectFixture(640, 360);
  const picture = checkerSource();
  const e = fx("focus", { x: 0.4, y: 0.4, w: 0.2, h: 0.2 }, { dim: 0, softness: 0, scale: 1, outline: false });
  drawFixtureCard(ctx, f, picture);
  if (withFocus) inCard(ctx, f, () => drawRegionEffect(ctx, [e], f.geometry, f.track, 1.4, picture, env));
  return regionRect(e, f.geometry);
}

/**
 * The fixture card under a focus on `region` with `softness`, its pixels; with `keep` false no
 * canvas can be had for a kept window mask, so the hole is cut by the filter itself.
 */
export function focusPixels(region: Pick<Effect, "x" | "y" | "w" | "h">, softness: number, keep: boolean): Uint8ClampedArray {
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [640, 360];
  const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
  const f = effectFixture(640, 360);
  const picture = checkerSource();
  const e = fx("focus", region, { dim: 0.4, softness, scale: 0.5, outline: false });
  drawFixtureCard(ctx, f, picture);
  // Nothing kept from other frames either: a fresh cache at every call.
  const use: RenderEnv = keep ? env : { ...env, canvas: () => null, cache: () => new Map() };
  inCard(ctx, f, () => drawRegionEffect(ctx, [e], f.geometry, f.track, 1.4, picture, use));
  return ctx.getImageData(0, 0, 640, 360).data;
}

/**
 * The fixture card and a colour pop on the middle of its green block, both under a push (moved
 * and shrunk, as a split or a shake moves the card); answers the region's rectangle on the canvas.
 */
export function colorPopProbe(ctx: CanvasRenderingContext2D) {
  const f = effectFixture(640, 360);
  const picture = fixtureSource();
  const e = fx("colorpop", { x: 0.6, y: 0.47, w: 0.08, h: 0.06 });
  ctx.save();
  ctx.translate(-90, 35);
  ctx.scale(0.8, 0.8);
  drawFixtureCard(ctx, f, picture);
  inCard(ctx, f, () => drawRegionEffect(ctx, [e], f.geometry, f.track, 1.4, picture, env));
  ctx.restore();
  const R = regionRect(e, f.geometry);
  return { x: -90 + 0.8 * R.x, y: 35 + 0.8 * R.y, w: 0.8 * R.w, h: 0.8 * R.h };
}

/**
 * A white card dimmed round `rect`, and the same card with the quarter-size mask dimAround left
 * on its work canvas (at full amount) stretched over the whole card at the amount's alpha, as it
 * was drawn before the plain fill stood in for it away from the cut-out and the clear middle was
 * left out.
 */
export function dimBandProbe(plain: CanvasRenderingContext2D, banded: CanvasRenderingContext2D, rect: Rect, softness: number) {
  const g = effectFixture(640, 360).geometry;
  for (const ctx of [plain, banded]) {
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, 640, 360);
  }
  dimAround(banded, env, g, rect, 6, 0.6, softness);
  const mask = env.scratch("effects.dimAround", 8, 8)!;
  plain.save();
  plain.beginPath();
  plain.rect(g.ox, g.oy, g.dw, g.dh);
  plain.clip();
  plain.globalAlpha = 0.6;
  plain.drawImage(mask.canvas, 0, 0, Math.round(g.dw / 4), Math.round(g.dh / 4), g.ox, g.oy, g.dw, g.dh);
  plain.restore();
}

/**
 * The card region of the fixture at 1920 × 1080 (shown about twice its source size) copied grey,
 * filtered after scaling as a filtered draw does it and before scaling at the source's size:
 * the largest channel difference and how many pixels differ by more than 2.
 */
export function filteredCopyProbe(): { most: number; over2: number } {
  const [W, H] = [1920, 1080];
  const f = effectFixture(W, H);
  const e = fx("dimmer", "card");
  const R = regionRect(e, f.geometry);
  const draw = (first: boolean) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [W, H];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    drawFixtureCard(ctx, f, fixtureSource());
    ctx.globalAlpha = 0.8;
    if (first) drawFilteredRegionCopy(ctx, env, e, f.geometry, fixtureSource(), R, "saturate(0)");
    else {
      ctx.filter = "saturate(0)";
      drawRegionCopy(ctx, e, f.geometry, fixtureSource(), R);
    }
    return ctx.getImageData(0, 0, W, H).data;
  };
  const [a, b] = [draw(true), draw(false)];
  let [most, over2] = [0, 0];
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
    most = Math.max(most, d);
    if (d > 2) over2++;
  }
  return { most, over2 };
}

/**
 * Outlined dimmers on several regions in turn, their hatch copied from the work canvas it is kept
 * on and stroked straight onto the frame (no work canvas to be had): the largest channel
 * difference over all of them, and how many pixels two of the regions' hatches differ in.
 */
export function hatchProbe(): { most: number; moved: number } {
  const [W, H] = [640, 360];
  const f = effectFixture(W, H);
  const regions = [
    { x: 0.4, y: 0.4, w: 0.2, h: 0.2 },
    { x: 0.23, y: 0.31, w: 0.27, h: 0.15 },
    { x: 0.4, y: 0.4, w: 0.2, h: 0.2 },
    { x: 0.4004, y: 0.4, w: 0.2, h: 0.2 },
  ];
  const draw = (region: (typeof regions)[number], use: RenderEnv) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [W, H];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    drawFixtureCard(ctx, f, fixtureSource());
    const e = fx("dimmer", region, { outline: true, strength: 0, dim: 0 });
    inCard(ctx, f, () => drawRegionEffect(ctx, [e], f.geometry, f.track, 1.4, fixtureSource(), use));
    return ctx.getImageData(0, 0, W, H).data;
  };
  const direct: RenderEnv = { ...env, scratch: () => null };
  let most = 0;
  const kept = regions.map((r) => {
    const [a, b] = [draw(r, env), draw(r, direct)];
    for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
    return a;
  });
  let moved = 0;
  for (let i = 0; i < kept[0].length; i++) if (kept[0][i] !== kept[3][i]) moved++;
  return { most, moved };
}

/**
 * The fixture card dimmed round several regions in turn (the last with the card and region moved
 * by less than a pixel together), with the soft mask kept between calls and drawn afresh each
 * time: the largest channel difference over all of them, and how many pixels the first and third
 * region's frames differ in.
 */
export function dimKeptProbe(): { most: number; moved: number } {
  const f = effectFixture(640, 360);
  const rects: [Rect, number][] = [
    [{ x: 200.4, y: 120.7, w: 120.3, h: 80.2 }, 0],
    [{ x: 62, y: 42, w: 300, h: 200 }, 0],
    [{ x: 201.7, y: 120.7, w: 120.3, h: 80.2 }, 0],
    [{ x: 200.4, y: 120.7, w: 120.3, h: 80.2 }, 0],
    [{ x: 201.0, y: 120.7, w: 120.3, h: 80.2 }, 0.6],
  ];
  const draw = ([rect, shift]: [Rect, number], use: RenderEnv) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [640, 360];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    drawFixtureCard(ctx, f, fixtureSource());
    dimAround(ctx, use, { ...f.geometry, ox: f.geometry.ox + shift }, rect, 6, 0.6, 0.5);
    return ctx.getImageData(0, 0, 640, 360).data;
  };
  const fresh: RenderEnv = { ...env, cache: () => new Map() };
  let most = 0;
  const kept = rects.map((r) => {
    const [a, b] = [draw(r, env), draw(r, fresh)];
    for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
    return a;
  });
  let moved = 0;
  for (let i = 0; i < kept[0].length; i++) if (kept[0][i] !== kept[2][i]) moved++;
  return { most, moved };
}

/**
 * A sheen over a card of the fixture under a lean (sheared and scaled), as two strips of two-stop
 * gradients and as the one three-stop gradient over the whole card, for peaks across the card:
 * the largest channel difference of each.
 */
export function sheenProbe(): number[] {
  const f = effectFixture(640, 360);
  const card = { x: 250.3, y: 120.6, w: 180.2, h: 110.7 };
  const draw = (stops: [number, number, number], strips: boolean) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [640, 360];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    drawFixtureCard(ctx, f, fixtureSource());
    ctx.translate(340, 175);
    ctx.transform(1.03, 0.02, 0.025, 0.97, 0, 0);
    ctx.translate(-340, -175);
    ctx.beginPath();
    ctx.roundRect(card.x, card.y, card.w, card.h, 6);
    ctx.clip();
    if (strips) fillSheen(ctx, card, stops, 0.12);
    else {
      const g = ctx.createLinearGradient(card.x, card.y, card.x + card.w, card.y + card.h);
      g.addColorStop(stops[0], "rgba(255,255,255,0)");
      g.addColorStop(stops[1], "rgba(255,255,255,0.12)");
      g.addColorStop(stops[2], "rgba(255,255,255,0)");
      ctx.fillStyle = g;
      ctx.fillRect(card.x, card.y, card.w, card.h);
    }
    return ctx.getImageData(0, 0, 640, 360).data;
  };
  const peaks: [number, number, number][] = [
    [0.25, 0.5, 0.75],
    [0, 0.2, 0.45],
    [0.55, 0.8, 1],
  ];
  return peaks.map((stops) => {
    const [a, b] = [draw(stops, true), draw(stops, false)];
    let most = 0;
    for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
    return most;
  });
}

// For the benchmark, which drives the same fixture frame by frame.
export { drawFixtureCard, drawRegionEffect, effectFixture, env, fixtureSource, inCard };
