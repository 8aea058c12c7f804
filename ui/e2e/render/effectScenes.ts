// Region effects in the browser: the shared effect fixture, the page's own canvases and caches,
// a sheet of each kind's variants at entrance, hold and exit, and the probes' drawings.
import { pageMedia } from "../../src/media/pageMedia";
import type { Effect, EffectKind } from "../../src/model/elements/effect";
import { newEffect } from "../../src/model/elements/effectCatalogue";
import type { RenderEnv } from "../../src/render/env";
import { dimAround, frostedPlate } from "../../src/render/effects/picture";
import { drawRegionEffect } from "../../src/render/effects/region";
import { softShadow } from "../../src/render/effects/shadow";
import { roundRectPath } from "../../src/render/text/path";
import {
  SOURCE_H,
  SOURCE_W,
  drawFixtureCard,
  drawFixtureSource,
  effectFixture,
  fixtureRegions,
  inCard,
  type FixtureRegion,
} from "../../src/testing/effectFixture";

export const env: RenderEnv = { tokens: {}, dpr: 1, ...pageMedia };

let source: HTMLCanvasElement | null = null;
function fixtureSource(): HTMLCanvasElement {
  if (!source) {
    source = document.createElement("canvas");
    [source.width, source.height] = [SOURCE_W, SOURCE_H];
    drawFixtureSource(source.getContext("2d")!);
  }
  return source;
}

/** Loads the Manrope weights the labels use; every scene needs them first. */
export async function prepare(fonts: Record<string, string>): Promise<void> {
  for (const [weight, url] of Object.entries(fonts)) {
    const face = new FontFace("Manrope", `url(${url})`, { weight });
    await face.load();
    document.fonts.add(face);
  }
}

/** Every sheet runs from 0 to 3 s. */
export const SHEET_END = 3;

function fx(kind: EffectKind, region: FixtureRegion, patch: Partial<Effect> = {}, i = 0): Effect {
  return { ...newEffect(kind, 0, 60, [], `${kind}-${i}`), start: 0, end: SHEET_END, ...fixtureRegions[region], ...patch };
}

const sheet = (kind: EffectKind, rows: [FixtureRegion, Partial<Effect>][]): Effect[] =>
  rows.map(([region, patch], i) => fx(kind, region, patch, i));

/** Each kind's variants on several regions of the fixture. */
export const sheets: Record<string, Effect[]> = {
  callout: sheet("callout", [
    ["button", { lx: 0.2, ly: 0.74, text: "Save", leader: "straight", pillShape: "pill" }],
    [
      "title",
      { lx: 0.45, ly: 0.14, text: "Name", number: 2, badge: "right", leader: "elbow", pillShape: "rounded", arrowHead: true },
    ],
    ["card", { lx: 0.72, ly: 0.74, text: "Stats", leader: "curve", pillShape: "square", badge: "none" }],
    ["icon", { lx: 0.76, ly: 0.2, text: "", number: 4, pillShape: "plain", leader: "none", outline: false }],
    ["menu", { lx: 0.2, ly: 0.52, text: "Menu", pillShape: "plain", number: 5, pillSize: 0.7 }],
  ]),
  tooltip: sheet("tooltip", [
    ["button", { lx: 0.26, ly: 0.45, pillShape: "rounded" }],
    [
      "icon",
      { lx: 0.7, ly: 0.7, text: "Settings", body: "", pillShape: "pill", outline: false, color: "#ffffff", textColor: "#141414" },
    ],
    ["menu", { lx: 0.5, ly: 0.14, text: "", body: "", pillShape: "square" }],
  ]),
  arrow: sheet("arrow", [
    ["button", { lx: 0.2, ly: 0.74, style: "sleek" }],
    ["card", { lx: 0.48, ly: 0.74, style: "curve", color: "#3b82f6" }],
    ["icon", { lx: 0.76, ly: 0.16, style: "sketch", color: "#111827" }],
    ["title", { lx: 0.35, ly: 0.22, style: "glow" }],
  ]),
  trace: sheet("trace", [
    ["button", { shape: "rounded" }],
    ["card", { shape: "square", count: 3, color: "#60a5fa" }],
    ["icon", { shape: "circle", outline: false, size: 0.01 }],
    ["title", { shape: "pill", count: 9, scale: 0.1 }],
    ["menu", { shape: "hex", bob: 1 }],
  ]),
  shine: sheet("shine", [
    ["button", { direction: "right" }],
    ["button", { direction: "up", count: 2, size: 0.1, strength: 0.4 }],
  ]),
  underline: sheet("underline", [
    ["title", { style: "sleek" }],
    ["button", { style: "curve", color: "#111827" }],
    ["menu", { style: "burst", color: "#ffd640", size: 0.01 }],
  ]),
  selection: sheet("selection", [
    ["card", { outline: true }],
    ["title", { outline: false, color: "#ff4d4d", size: 0.006, bob: 1 }],
  ]),
  check: sheet("check", [
    ["button", { variant: "check" }],
    ["card", { variant: "cross", color: "#ff4d4d", anchor: "tr" }],
    ["icon", { variant: "warn", color: "#fb923c", anchor: "bl" }],
    ["title", { variant: "info", color: "#60a5fa", anchor: "left" }],
    ["menu", { variant: "", anchor: "right", size: 0.03 }],
  ]),
  badge: sheet("badge", [
    ["button", { anchor: "tr" }],
    ["card", { anchor: "tl", text: "New", color: "#3b82f6" }],
    ["icon", { anchor: "center", text: "", bob: 0 }],
    ["menu", { anchor: "right", text: "99+", size: 0.02 }],
  ]),
  flash: sheet("flash", [
    ["button", { outline: true }],
    ["card", { outline: false, color: "#60a5fa", count: 2 }],
    ["title", { strength: 1, count: 6 }],
  ]),
  counter: sheet("counter", [
    ["card", { anchor: "top" }],
    [
      "button",
      {
        anchor: "bottom",
        text: "$1,284.50k",
        body: "",
        outline: false,
        color: "#ffd640",
        textColor: "#141414",
        pillShape: "pill",
      },
    ],
    ["title", { anchor: "center", text: "87%", body: "done", outline: true, textColor: "#141414", pillShape: "square" }],
  ]),
  keys: sheet("keys", [
    ["button", { anchor: "bottom" }],
    ["title", { anchor: "top", text: "Ctrl+K", textColor: "#141414", bob: 1 }],
    ["card", { anchor: "center", text: "Esc", pillSize: 1.4 }],
  ]),
  // A label dragged off the card is cut at the card's edge.
  offcard: [
    fx("callout", "card", { lx: 0.8, ly: 0.5, text: "Half off the card" }),
    fx("tooltip", "icon", { lx: 0.62, ly: 0.12 }, 1),
  ],
};

/** The moment each phase shows, by the kind's own transition. */
export function phaseTime(kind: string, phase: string): number {
  const transition = newEffect((kind === "offcard" ? "callout" : kind) as EffectKind, 0, 60, [], "x").transition;
  if (phase === "entrance") return 0.5 * transition;
  if (phase === "exit") return SHEET_END - 0.35 * transition;
  return 1.4;
}

/** The fixture frame at t with the effects drawn in the card, as the compositor calls them. */
export function drawFrame(ctx: CanvasRenderingContext2D, W: number, H: number, effects: Effect[], t: number): void {
  const f = effectFixture(W, H);
  const picture = fixtureSource();
  drawFixtureCard(ctx, f, picture);
  inCard(ctx, f, () => drawRegionEffect(ctx, effects, f.geometry, f.track, t, picture, env));
}

export function sheetScene(ctx: CanvasRenderingContext2D, W: number, H: number, kind: string, phase: string): void {
  drawFrame(ctx, W, H, sheets[kind], phaseTime(kind, phase));
}

/** A white card at (60, 40) on grey, darkened round `rect` by dimAround. */
export function dimScene(ctx: CanvasRenderingContext2D, rect: { x: number; y: number; w: number; h: number }): void {
  const g = effectFixture(640, 360).geometry;
  ctx.fillStyle = "#808080";
  ctx.fillRect(0, 0, 640, 360);
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(g.ox, g.oy, g.dw, g.dh);
  dimAround(ctx, env, g, rect, 4, 0.6, 0);
}

/**
 * Red and black stripes on the left half, blue on the right; a plate whose user rectangle lies
 * over the blue half, moved over the stripes by the transform.
 */
export function frostScene(ctx: CanvasRenderingContext2D, dark: boolean): void {
  ctx.fillStyle = "#000000";
  ctx.fillRect(0, 0, 320, 200);
  ctx.fillStyle = "#ff0000";
  for (let x = 0; x < 320; x += 4) ctx.fillRect(x, 0, 2, 200);
  ctx.fillStyle = "#0000ff";
  ctx.fillRect(320, 0, 320, 200);
  ctx.save();
  ctx.translate(-300, 20);
  ctx.scale(1.2, 1.2);
  const rect = { x: 350, y: 60, w: 100, h: 50 };
  frostedPlate(ctx, env, rect, dark, 300, () => roundRectPath(ctx, rect.x, rect.y, rect.w, rect.h, 8));
  ctx.restore();
}

/**
 * A soft shadow under a rectangle on whole pixels beside the same rounded rectangle filled
 * through the canvas's own blur, each on white at 1920 × 1080 (m 891: a blur of 21 pixels): the
 * largest channel difference, for the rectangles the shadow is drawn in slices for and one too
 * small for them.
 */
export function shadowProbe(): number[] {
  const [W, H, m, radius] = [1920, 1080, 891, 9];
  const blur = Math.round(0.024 * m);
  const rects = [
    { x: 600.3, y: 400.7, w: 500.2, h: 300.6 },
    { x: 80, y: 90, w: 1700, h: 160 },
    { x: 300, y: 700, w: 150, h: 140 },
  ];
  const draw = (r: (typeof rects)[number], own: boolean) => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [W, H];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, W, H);
    if (own) {
      // Where the slices put the rectangle: rounded to whole pixels, dropped by 0.014 m.
      const dy = 0.014 * m;
      const [x0, y0] = [Math.round(r.x), Math.round(r.y + dy)];
      ctx.globalAlpha = 0.6;
      ctx.filter = `blur(${blur}px)`;
      ctx.fillStyle = "#000000";
      roundRectPath(ctx, x0, y0, Math.round(r.x + r.w) - x0, Math.round(r.y + r.h + dy) - y0, radius);
      ctx.fill();
    } else softShadow(ctx, env, r, radius, 1, m);
    return ctx.getImageData(0, 0, W, H).data;
  };
  return rects.map((r) => {
    const [a, b] = [draw(r, false), draw(r, true)];
    let most = 0;
    for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
    return most;
  });
}

// For the benchmark, which drives the same fixture frame by frame.
export { SHADOW_CACHE } from "../../src/render/effects/shadow";
export { drawFixtureCard, drawRegionEffect, effectFixture, fixtureSource, inCard };
