import { describe, expect, it } from "vitest";
import { effectKinds, type Effect, type EffectFields, type EffectKind } from "../../model/elements/effect";
import { effectCatalogue, newEffect } from "../../model/elements/effectCatalogue";
import { effectFixture, fixtureRegions, type FixtureRegion } from "../../testing/effectFixture";
import { recordingContext, type Call } from "../../testing/recordingContext";
import { testEnv } from "../../testing/renderEnv";
import type { Rect } from "../types";
import { pictureMapper, regionRect, unitOf } from "./geometry";
import { drawRegionEffect, effectDrawers } from "./region";

const fixture = effectFixture();
const g = fixture.geometry;
const m = unitOf(g);
const source = {} as CanvasImageSource;

function effect(kind: EffectKind, patch: Partial<Effect> = {}, region: FixtureRegion = "button"): Effect {
  return { ...newEffect(kind, 0, 60, [], `fx-${kind}`), start: 0, end: 4, ...fixtureRegions[region], ...patch };
}

/** Draws the effects at t on a fresh recording context; answers its calls and the hit map. */
function draw(effects: Effect[], t: number, options: { hits?: boolean; env?: ReturnType<typeof testEnv> } = {}) {
  const r = recordingContext(640, 360);
  const { env } = options.env ?? testEnv();
  const hits = options.hits === false ? undefined : new Map<string, unknown>();
  drawRegionEffect(r.ctx, effects, g, fixture.track, t, source, env, hits);
  r.expectRestored();
  return { calls: r.calls, hits, names: r.names() };
}

const texts = (calls: Call[]) => calls.filter((c) => c.name === "fillText").map((c) => c.args[0]);
const allFinite = (calls: Call[]) =>
  calls.filter((c) => !c.args.every((a) => typeof a !== "number" || Number.isFinite(a))).map((c) => c.name);

describe("the drawer table", () => {
  it("registers every region kind of the catalogue as a region drawer; every entry's family is its catalogue row's", () => {
    const regionKinds = effectCatalogue.filter((r) => r.family === "region").map((r) => r.key);
    expect(regionKinds).toHaveLength(26);
    expect(regionKinds.filter((k) => effectDrawers[k]?.family !== "region")).toEqual([]);
    for (const [kind, drawer] of Object.entries(effectDrawers))
      expect(drawer!.family).toBe(effectCatalogue.find((r) => r.key === kind)!.family);
  });
});

describe("drawRegionEffect", () => {
  it.each([
    ["at its start (weight 0)", 2, false],
    ["just after its start", 2.1, true],
    ["at its end", 5, false],
    ["before its start", 1, false],
  ])("an effect from 2 s to 5 s, %s", (_, t, drawn) => {
    const { calls } = draw([effect("flash", { start: 2, end: 5 })], t);
    expect(calls.some((c) => c.name === "fill")).toBe(drawn);
  });

  it("ignores frame and camera kinds", () => {
    const others = effectKinds.filter((k) => effectCatalogue.find((r) => r.key === k)!.family !== "region");
    expect(others.length).toBe(38 - 26);
    const { calls } = draw(
      others.map((k) => effect(k)),
      1,
    );
    expect(calls).toEqual([]);
  });

  it("draws in list order: the later effect on top", () => {
    const { calls } = draw([effect("badge", { text: "first" }), effect("badge", { text: "second", id: "b" })], 2);
    expect(texts(calls)).toEqual(["first", "second"]);
  });

  it("stores hit rectangles of callout, tooltip and arrow under their ids, only when given a map", () => {
    const list = [effect("callout"), effect("tooltip"), effect("arrow"), effect("badge"), effect("trace")];
    const { hits } = draw(list, 2);
    expect([...hits!.keys()].sort()).toEqual(["fx-arrow", "fx-callout", "fx-tooltip"]);
    expect(draw(list, 2, { hits: false }).hits).toBeUndefined();
  });
});

describe("callout", () => {
  const { mapX, mapY } = pictureMapper(g);
  const x = Math.max(11, 0.042 * m);
  const [y, T] = [0.85 * x, 0.55 * x];
  const pillOf = (patch: Partial<Effect>) => draw([effect("callout", patch)], 2).hits!.get("fx-callout") as Rect;

  it.each([
    ["a badge alone on a plate 2y + 2T wide", "pill", 2 * y + 2 * T],
    ["a plain badge alone, 2y + 0.3x wide", "plain", 2 * y + 0.3 * x],
  ])("with an empty label: %s", (_, pillShape, width) => {
    const pill = pillOf({ text: "  ", pillShape: pillShape as EffectFields["pillShape"] });
    expect(pill.w).toBeCloseTo(width, 9);
    expect(pill.h).toBeCloseTo(Math.max(2 * y, 1.7 * x), 9);
    expect(pill.x + pill.w / 2).toBeCloseTo(mapX(0.72), 9);
    expect(pill.y + pill.h / 2).toBeCloseTo(mapY(0.18), 9);
  });

  it.each([
    ["badge none", { badge: "none" } as Partial<Effect>],
    ["number 0", { number: 0 }],
  ])("with %s shows the label alone", (_, patch) => {
    const { calls, hits } = draw([effect("callout", { text: "Save", ...patch })], 2);
    expect(texts(calls)).toEqual(["Save"]);
    // The recording context measures half the font's size (written to one decimal) per character.
    expect((hits!.get("fx-callout") as Rect).w).toBeCloseTo(4 * 0.5 * Number(x.toFixed(1)) + 2 * T, 6);
  });

  it("with its label inside the region aims the leader at the region's centre", () => {
    const R = regionRect(fixtureRegions.card, g);
    const inside = { lx: fixtureRegions.card.x + 0.01, ly: fixtureRegions.card.y + 0.01 };
    const { calls } = draw([effect("callout", { ...inside, outline: false }, "card")], 3);
    const end = calls.find((c) => c.name === "lineTo")!.args as number[];
    expect(end[0]).toBeCloseTo(R.x + R.w / 2, 6);
    expect(end[1]).toBeCloseTo(R.y + R.h / 2, 6);
  });

  it("types its label by character: a toned thumb never shows without its tone", () => {
    const label = "👍🏽👍🏽👍🏽 ok";
    const shown = new Set<unknown>();
    for (let t = 0; t <= 1.2; t += 0.01)
      for (const s of texts(draw([effect("callout", { text: label, number: 0 })], t).calls)) shown.add(s);
    expect([...shown].sort()).toEqual(["👍🏽", "👍🏽👍🏽", "👍🏽👍🏽👍🏽", "👍🏽👍🏽👍🏽 ", "👍🏽👍🏽👍🏽 o", "👍🏽👍🏽👍🏽 ok"].sort());
  });
});

describe("tooltip, arrow and the rest", () => {
  it("a tooltip with no title and no body is an empty card 1.4 E square", () => {
    const E = Math.max(11, 0.036 * m);
    const { hits, calls } = draw([effect("tooltip", { text: "", body: " \n " })], 2);
    const card = hits!.get("fx-tooltip") as Rect;
    expect([card.w, card.h]).toEqual([expect.closeTo(1.4 * E, 9), expect.closeTo(1.4 * E, 9)]);
    expect(texts(calls)).toEqual([]);
  });

  it("an arrow whose tail lies inside the region points at its centre; the sleek shaft stops 0.8 heads short", () => {
    const R = regionRect(fixtureRegions.card, g);
    const tail = { lx: fixtureRegions.card.x + 0.02, ly: fixtureRegions.card.y + 0.02 };
    const { mapX, mapY } = pictureMapper(g);
    const { calls } = draw([effect("arrow", { ...tail, bob: 0 }, "card")], 2);
    const [cx, cy] = [R.x + R.w / 2, R.y + R.h / 2];
    const [tx, ty] = [mapX(tail.lx), mapY(tail.ly)];
    const distance = Math.hypot(cx - tx, cy - ty);
    const j = Math.max(2.5, 0.014 * m);
    const shaftEnd = calls.find((c) => c.name === "lineTo")!.args as number[];
    expect(Math.hypot(shaftEnd[0] - tx, shaftEnd[1] - ty)).toBeCloseTo(distance - 0.8 * 4.2 * j, 6);
    const tip = calls.filter((c) => c.name === "moveTo").at(-1)!.args as number[];
    expect(tip).toEqual([expect.closeTo(cx, 6), expect.closeTo(cy, 6)]);
  });

  it.each(["sleek", "curve", "sketch", "ring"] as const)(
    "a %s arrow with its tail on, near and beyond the region's edge hands the context no NaN",
    (style) => {
      const r = fixtureRegions.button;
      for (const [lx, ly] of [
        [r.x, r.y + r.h / 2],
        [r.x + r.w, r.y],
        [r.x - 0.002, r.y],
        [r.x - 0.01, r.y],
        [r.x - 0.05, r.y - 0.1],
      ])
        for (const t of [0.05, 0.3, 2, 3.9]) {
          const { calls, hits } = draw([effect("arrow", { lx, ly, style })], t);
          expect(allFinite(calls)).toEqual([]);
          expect(hits!.has("fx-arrow")).toBe(true);
        }
    },
  );

  it("an arrow with its tail on the region's edge draws nothing but keeps its hit square", () => {
    const r = fixtureRegions.button;
    const { calls, hits } = draw([effect("arrow", { lx: r.x, ly: r.y + r.h / 2 })], 2);
    expect(calls.filter((c) => ["stroke", "fill"].includes(c.name))).toEqual([]);
    expect((hits!.get("fx-arrow") as Rect).w).toBeCloseTo(5 * Math.max(2.5, 0.014 * m), 9);
  });

  it("trace on a region narrower than 4 pixels draws nothing; count 9 runs six comets", () => {
    const narrow = draw([effect("trace", { w: 2 / 1280 })], 1).calls;
    expect(narrow.filter((c) => c.name === "stroke")).toEqual([]);
    const dashes = (count: number) =>
      draw([effect("trace", { count, shape: "square", scale: 0 })], 1)
        .calls.filter((c) => c.name === "setLineDash")
        .map((c) => (c.args[0] as number[]).reduce((a, b) => a + b, 0));
    const R = regionRect(fixtureRegions.button, g);
    expect(dashes(9)[0]).toBeCloseTo((2 * (R.w + R.h)) / 6, 6);
    expect(dashes(9)).toEqual(dashes(6));
  });

  it.each([
    ["87%", 0.002, "0%"],
    ["87%", 0.6 * 4, "87%"],
    ["87%", 3.9, "87%"],
    ["users", 2, "users"],
    ["", 2, "0"],
  ])("a counter of %j at %f s shows %j", (text, t, shown) => {
    expect(texts(draw([effect("counter", { text, body: "", transition: 0.05 })], t).calls)).toEqual([shown]);
  });

  it.each([
    ["Ctrl++", ["Ctrl"]],
    ["Ctrl+Shift+P", ["Ctrl", "Shift", "P"]],
    [" + ", []],
  ])("keys %j draw caps %j", (text, caps) => {
    expect(texts(draw([effect("keys", { text })], 2).calls)).toEqual(caps);
  });

  it.each([
    ["", 3],
    ["check", 3],
    ["cross", 2],
    ["warn", 2],
    ["info", 2],
  ])("check %j draws its mark (%i path points)", (variant, points) => {
    const { calls } = draw([effect("check", { variant })], 2);
    const afterDisc = calls.slice(calls.map((c) => c.name).lastIndexOf("createRadialGradient"));
    expect(afterDisc.filter((c) => c.name === "moveTo" || c.name === "lineTo")).toHaveLength(variant === "cross" ? 4 : points);
  });
});

// Every variant the panel can set, of each kind, on several regions.
const VARIANTS: Record<string, Partial<Effect>[]> = {
  callout: product({
    leader: ["straight", "elbow", "curve", "none"],
    pillShape: ["pill", "rounded", "square", "plain"],
    badge: ["left", "right", "none"],
    arrowHead: [true, false],
  }),
  tooltip: product({
    pillShape: ["pill", "rounded", "square"],
    outline: [true, false],
    text: ["Pro tip", ""],
    body: ["", "One\ntwo lines here"],
  }),
  arrow: product({ style: ["sleek", "curve", "sketch", "glow"], lx: [0.1, 0.35, 0.9], ly: [0.1, 0.65, 0.9] }),
  trace: product({ shape: ["circle", "rounded", "square", "pill", "hex"], count: [1, 3, 9], outline: [true, false] }),
  shine: product({ direction: ["left", "right", "up", "down"], count: [1, 3] }),
  underline: product({ style: ["sleek", "curve", "burst"] }),
  selection: product({ outline: [true, false], bob: [0, 1] }),
  check: product({ variant: ["check", "cross", "warn", "info", ""], anchor: ["center", "tl", "br", "top"] }),
  badge: product({ anchor: ["tr", "bl", "center"], bob: [0, 0.6], text: ["", "3", "New"] }),
  flash: product({ outline: [true, false], count: [1, 3, 20] }),
  counter: product({
    anchor: ["top", "bottom", "center"],
    pillShape: ["pill", "rounded", "square", "plain"],
    outline: [true, false],
    textColor: ["#ffffff", "#141414"],
  }),
  keys: product({ anchor: ["bottom", "top", "center"], textColor: ["#ffffff", "#141414"], text: ["Ctrl+Shift+P", "⌘+K", "Esc"] }),
};

function product(axes: Record<string, unknown[]>): Partial<Effect>[] {
  return Object.entries(axes).reduce<Partial<Effect>[]>(
    (out, [key, values]) => out.flatMap((o) => values.map((v) => ({ ...o, [key]: v }))),
    [{}],
  );
}

describe("every drawer leaves the context as it found it", () => {
  const regions = Object.keys(fixtureRegions) as FixtureRegion[];
  for (const [kind, variants] of Object.entries(VARIANTS))
    it(`${kind}: ${variants.length} variants at entrance, hold and exit`, () => {
      const sample = newEffect(kind as EffectKind, 0, 60, [], "x");
      const times = [0.3 * sample.transition, 2, 4 - 0.3 * sample.transition];
      const env = testEnv();
      const list = variants.map((v, i) => effect(kind as EffectKind, { ...v, id: `v${i}` }, regions[i % regions.length]));
      const frames = times.map((t, i) => {
        const frame = draw(list, t, { env });
        if (i === 0) expect(frame.calls.length).toBeGreaterThan(list.length);
        return { frame, made: env.made.length };
      });
      for (const { frame } of frames) {
        expect(frame.names).not.toContain("getImageData");
        expect(allFinite(frame.calls)).toEqual([]);
      }
      // Shadow pictures and scratch canvases are made once, on the first frame.
      expect(frames.map((f) => f.made)).toEqual([frames[0].made, frames[0].made, frames[0].made]);
    });
});
