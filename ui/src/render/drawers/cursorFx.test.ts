import { describe, expect, it } from "vitest";
import { defaultCursorFx, type CursorFx } from "../../model/cursorFx";
import { drawRecorded, type Call } from "../../testing/recordingContext";
import type { PointerClick, PointerTrack } from "../types";
import {
  clickGrowFactor,
  clickPulse,
  cursorFxCatalogue,
  drawClickEffects,
  drawEchoes,
  drawUnderPointerEffects,
  pointerSpeed,
  type CursorFxFrame,
} from "./cursorFx";

/** Samples every 10 ms from a moving stretch [0, moveUntil] at `speed` px/s, then at rest until 4 s. */
function track(moveUntil: number, speed: number, clicks: PointerClick[] = []): PointerTrack {
  const n = 401;
  const t = new Float64Array(n);
  const x = new Float64Array(n);
  const y = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    t[i] = i / 100;
    x[i] = 200 + speed * Math.min(t[i], moveUntil);
    y[i] = 300;
  }
  return { t, x, y, buttons: new Uint8Array(n), clicks, keys: [] };
}

const click = (t: number): PointerClick => ({ t, x: 500, y: 400, button: 0 });
const emptyTrack = (clicks: PointerClick[]): PointerTrack => ({
  ...track(0, 0, clicks),
  t: new Float64Array(0),
  x: new Float64Array(0),
  y: new Float64Array(0),
});

const frame = (tr: PointerTrack, t: number): CursorFxFrame => ({
  track: tr,
  t,
  mapX: (v) => v,
  mapY: (v) => v,
  k: 1,
  size: 38.4,
  card: { x: 0, y: 0, w: 1600, h: 900 },
  color: "#ffd640",
});

/** The defaults with only the named effects on, their settings changed as given. */
function fxWith(changes: { [K in keyof CursorFx]?: Partial<CursorFx[K]> }): CursorFx {
  const fx = defaultCursorFx();
  for (const [key, change] of Object.entries(changes)) Object.assign(fx[key as keyof CursorFx], { on: true, ...change });
  return fx;
}

// Gradients carry their own methods; their texts are what a frame draws.
const plain = (calls: Call[]): unknown => JSON.parse(JSON.stringify(calls));
const arcs = (calls: Call[]) => calls.filter((c) => c.name === "arc");
const stamp = () => {};

describe("clickGrowFactor and clickPulse", () => {
  it.each([
    ["0.1 s after a click", 1.1, 1.55],
    ["before it", 0.99, 1],
    ["after 0.42 s", 1.43, 1],
  ])("grow at amount 1, %s, is %f", (_name, t, factor) => {
    expect(clickGrowFactor(fxWith({ grow: { amount: 1 } }), track(0, 0, [click(1)]), t)).toBeCloseTo(factor, 9);
  });

  it("is 1 with grow off, and the pulse is the youngest click's", () => {
    expect(clickGrowFactor(defaultCursorFx(), track(0, 0, [click(1)]), 1.1)).toBe(1);
    const tr = track(0, 0, [click(1), click(1.2), click(3)]);
    expect(clickPulse(tr, 1.3, 0.35)).toBeCloseTo(1 - 0.1 / 0.35, 9);
    expect(clickPulse(tr, 2, 0.35)).toBe(0);
  });
});

describe("click effects", () => {
  it.each([
    [30, 24],
    [12, 12],
    [2, 4],
  ])("a burst of count %i draws %i particles", (count, particles) => {
    const calls = drawRecorded((ctx) => drawClickEffects(ctx, fxWith({ burst: { count } }), frame(track(0, 0, [click(1)]), 1.3)));
    expect(arcs(calls)).toHaveLength(2 * particles);
  });

  it.each([
    // One ring is one fill and two strokes, three arcs.
    ["double, the second not started", true, 1.05, 3],
    ["double, both rings", true, 1.3, 6],
    ["double, the first ended", true, 1.75, 3],
    ["single, ended", false, 1.75, 0],
    ["double, after 1.1 s", true, 2.15, 0],
  ])("ripple %s", (_name, double, t, arcCount) => {
    const calls = drawRecorded((ctx) => drawClickEffects(ctx, fxWith({ ripple: { double } }), frame(track(0, 0, [click(1)]), t)));
    expect(arcs(calls)).toHaveLength(arcCount);
  });

  it("clicks ripple on an empty track", () => {
    const calls = drawRecorded((ctx) => drawClickEffects(ctx, fxWith({ ripple: {} }), frame(emptyTrack([click(1)]), 1.2)));
    expect(arcs(calls)).toHaveLength(3);
  });

  it("a burst's particles follow the click's place in the list, not its place among the recent ones", () => {
    const last = (clicks: PointerClick[]) =>
      plain(drawRecorded((ctx) => drawClickEffects(ctx, fxWith({ burst: {} }), frame(track(0, 0, clicks), 5.2))));
    expect(last([click(1), click(5)])).toEqual(last([click(2), click(5)]));
    expect(last([click(5)])).not.toEqual(last([click(1), click(5)]));
  });

  it.each([0.02, 0.2, 0.5, 0.9])("out-of-range radii stay at 0 or more, %f s after the click", (age) => {
    const fx = fxWith({ ripple: { size: -2, double: true }, ring: { thickness: 40 } });
    const tr = track(0, 0, [click(1)]);
    const calls = drawRecorded((ctx) => {
      drawUnderPointerEffects(ctx, fx, frame(tr, 1 + age), stamp);
      drawClickEffects(ctx, fx, frame(tr, 1 + age));
    });
    const radii = calls.flatMap((c) =>
      c.name === "arc" ? [c.args[2]] : c.name === "createRadialGradient" ? [c.args[2], c.args[5]] : [],
    );
    expect(radii.length).toBeGreaterThan(0);
    expect(Math.min(...(radii as number[]))).toBeGreaterThanOrEqual(0);
  });
});

describe("effects that follow the pointer", () => {
  const resting = track(0, 0);
  const moving = track(4, 900);

  it.each<[string, Partial<Record<keyof CursorFx, object>>, boolean]>([
    ["comet", { comet: {} }, false],
    ["sparkles", { sparkles: {} }, false],
    ["halo", { halo: {} }, true],
    ["ring", { ring: {} }, true],
    ["spotlight", { spotlight: {} }, true],
    ["shadow", { shadow: {} }, true],
  ])("a resting pointer with %s on (%j) draws: %s", (_name, changes, draws) => {
    let stamped = 0;
    const calls = drawRecorded((ctx) => drawUnderPointerEffects(ctx, fxWith(changes), frame(resting, 2), () => stamped++));
    const painted = calls.filter((c) => c.name === "fill" || c.name === "stroke" || c.name === "fillRect").length + stamped;
    expect(painted > 0).toBe(draws);
    // A moving pointer draws every one of them.
    let movingStamped = 0;
    const movingCalls = drawRecorded((ctx) =>
      drawUnderPointerEffects(ctx, fxWith(changes), frame(moving, 2), () => movingStamped++),
    );
    expect(movingCalls.filter((c) => c.name === "fill" || c.name === "stroke").length + movingStamped).toBeGreaterThan(0);
  });

  it("the shadow stamps a blurred black copy below right, and nothing without a stamp", () => {
    const stamps: number[][] = [];
    const calls = drawRecorded((ctx) =>
      drawUnderPointerEffects(ctx, fxWith({ shadow: {} }), frame(resting, 2), (x, y) => stamps.push([x, y, ctx.globalAlpha])),
    );
    expect(stamps).toEqual([[200 + 0.7 * 0.16 * 38.4, 300 + 0.16 * 38.4, expect.closeTo(0.275, 9)]]);
    expect(calls.find((c) => c.name === "filter=")?.args[0]).toBe("brightness(0) blur(3.5px)");
    const halo = fxWith({ shadow: {}, halo: {} });
    const noStamp = drawRecorded((ctx) => drawUnderPointerEffects(ctx, halo, frame(resting, 2), null));
    expect(noStamp.some((c) => c.name === "filter=")).toBe(false);
    expect(noStamp.some((c) => c.name === "fill")).toBe(true);
  });

  it("an empty track draws no pointer effect", () => {
    const fx = fxWith({ halo: {}, ring: {}, spotlight: {}, shadow: {}, comet: {}, sparkles: {}, echo: {} });
    const tr = emptyTrack([]);
    expect(drawRecorded((ctx) => drawUnderPointerEffects(ctx, fx, frame(tr, 1), stamp))).toEqual([]);
    const copies: number[] = [];
    drawRecorded((ctx) => drawEchoes(ctx, fx, frame(tr, 1), () => copies.push(1)));
    expect(copies).toEqual([]);
  });

  it("sparkles born while the pointer moved live out their 0.7 s after it stops", () => {
    const stopsAt1 = track(1, 900);
    const stars = (t: number) =>
      drawRecorded((ctx) => drawUnderPointerEffects(ctx, fxWith({ sparkles: {} }), frame(stopsAt1, t), null)).filter(
        (c) => c.name === "closePath",
      ).length;
    expect(stars(0.9)).toBeGreaterThan(0);
    expect(stars(1.4)).toBeGreaterThan(0);
    expect(stars(1.75)).toBe(0);
  });

  it.each([
    [0, 1],
    [4, 4],
    [12, 8],
  ])("echo count %i gives %i copies, oldest first, none at rest", (count, copies) => {
    const fx = fxWith({ echo: { count } });
    const seen: [number, number, number, number][] = [];
    drawRecorded((ctx) => drawEchoes(ctx, fx, frame(moving, 2), (...args) => seen.push(args)));
    expect(seen).toHaveLength(copies);
    for (let i = 1; i < seen.length; i++) {
      expect(seen[i][0]).toBeGreaterThan(seen[i - 1][0]);
      expect(seen[i][2]).toBeGreaterThan(seen[i - 1][2]);
      expect(seen[i][3]).toBeGreaterThan(seen[i - 1][3]);
    }
    const atRest: unknown[] = [];
    drawRecorded((ctx) => drawEchoes(ctx, fx, frame(resting, 2), (...args) => atRest.push(args)));
    expect(atRest).toEqual([]);
  });

  it("pointerSpeed is canvas pixels per second over the last 0.06 s", () => {
    expect(pointerSpeed({ ...frame(moving, 2), k: 2 })).toBeCloseTo(1800, 6);
    expect(pointerSpeed(frame(resting, 2))).toBe(0);
  });

  it("a frame drawn cold and after other frames records the same calls", () => {
    const fx = fxWith({
      comet: {},
      sparkles: {},
      halo: { pulse: true },
      ring: {},
      spotlight: {},
      ripple: { double: true },
      burst: {},
    });
    const tr = track(4, 600, [click(0.5), click(1.1), click(1.3)]);
    const draw = (t: number) =>
      plain(
        drawRecorded((ctx) => {
          drawUnderPointerEffects(ctx, fx, frame(tr, t), stamp);
          drawClickEffects(ctx, fx, frame(tr, t));
        }),
      );
    const cold = draw(1.4);
    for (const t of [0.2, 3.1, 1.39, 0.6]) draw(t);
    expect(draw(1.4)).toEqual(cold);
  });

  it("the catalogue lists the ten effects in panel order with their labels", () => {
    expect(cursorFxCatalogue.map((e) => e.label)).toEqual([
      "Comet",
      "Halo",
      "Spotlight",
      "Ring",
      "Echo",
      "Sparkles",
      "Shadow",
      "Click ripple",
      "Click burst",
      "Click grow",
    ]);
  });
});
