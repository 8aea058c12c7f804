import { describe, expect, it } from "vitest";
import type { Effect, EffectKind } from "../../model/elements/effect";
import { newEffect } from "../../model/elements/effectCatalogue";
import { effectFixture, fixtureRegions, type FixtureRegion } from "../../testing/effectFixture";
import { recordingContext, type Call } from "../../testing/recordingContext";
import { testEnv } from "../../testing/renderEnv";
import { emptyPointerTrack } from "../camera/pointer";
import type { PointerTrack, Rect } from "../types";
import { pictureMapper, regionRect, unitOf } from "./geometry";
import { drawRegionEffect } from "./region";

const fixture = effectFixture();
const g = fixture.geometry;
const m = unitOf(g);
const source = { width: 1360, height: 800 } as unknown as CanvasImageSource;

function effect(kind: EffectKind, patch: Partial<Effect> = {}, region: FixtureRegion = "button"): Effect {
  return { ...newEffect(kind, 0, 60, [], `fx-${kind}`), start: 0, end: 4, ...fixtureRegions[region], ...patch };
}

interface DrawOptions {
  hits?: boolean;
  env?: ReturnType<typeof testEnv>;
  track?: PointerTrack;
}

/** Draws the effects at t on a fresh recording context; answers its calls, the hit map and the env. */
function draw(effects: Effect[], t: number, options: DrawOptions = {}) {
  const r = recordingContext(640, 360);
  const env = options.env ?? testEnv();
  const hits = options.hits === false ? undefined : new Map<string, unknown>();
  drawRegionEffect(r.ctx, effects, g, options.track ?? fixture.track, t, source, env.env, hits);
  r.expectRestored();
  return { calls: r.calls, hits, names: r.names(), env };
}

const named = (calls: Call[], name: string) => calls.filter((c) => c.name === name).map((c) => c.args as number[]);
/** drawImage calls reading the source frame (not a work canvas). */
const sourceDraws = (calls: Call[]) =>
  calls.filter((c) => c.name === "drawImage" && c.args[0] === source).map((c) => c.args.slice(1) as number[]);
const allFinite = (calls: Call[]) =>
  calls.filter((c) => !c.args.every((a) => typeof a !== "number" || Number.isFinite(a))).map((c) => c.name);
const painted = (calls: Call[]) => calls.filter((c) => ["fill", "fillRect", "stroke", "drawImage", "fillText"].includes(c.name));

describe("loupe", () => {
  const follow = { follow: false };

  it.each([
    ["at the picture's left edge", { x: 0, y: 0.45, w: 0.02, h: 0.02 }],
    ["at its right edge", { x: 0.98, y: 0.45, w: 0.02, h: 0.02 }],
    ["in its top-left corner", { x: 0, y: 0, w: 0.01, h: 0.01 }],
    ["in its bottom-right corner", { x: 0.99, y: 0.99, w: 0.01, h: 0.01 }],
    ["magnified least, near the bottom", { x: 0.5, y: 0.98, w: 0.02, h: 0.02, scale: 0, size: 0.6 }],
  ])("parked %s shows only picture pixels", (_, patch) => {
    const { calls } = draw([effect("loupe", { ...follow, ...patch })], 2);
    const [view] = sourceDraws(calls);
    expect(view).toBeDefined();
    const [sx, sy, sw, sh] = view;
    expect(sx).toBeGreaterThanOrEqual(g.offX - 1e-9);
    expect(sy).toBeGreaterThanOrEqual(g.offY - 1e-9);
    expect(sx + sw).toBeLessThanOrEqual(g.offX + g.vw + 1e-9);
    expect(sy + sh).toBeLessThanOrEqual(g.offY + g.vh + 1e-9);
  });

  it("in the middle of the picture is centred on the picture point under it, magnified 1.4 + 2.2 scale times", () => {
    const e = effect("loupe", { ...follow, scale: 0.5 }, "card");
    const { calls, hits } = draw([e], 2);
    const [[sx, sy, sw, sh, dx, dy, dw, dh]] = sourceDraws(calls);
    const lens = hits!.get(e.id) as Rect;
    expect([dx, dy, dw, dh]).toEqual([lens.x, lens.y, lens.w, lens.h]);
    const k = g.dw / g.crop.sw;
    expect(dw / sw / k).toBeCloseTo(1.4 + 2.2 * 0.5, 9);
    const c = fixtureRegions.card;
    expect(sx + sw / 2).toBeCloseTo(g.offX + (c.x + c.w / 2) * g.vw, 6);
    expect(sy + sh / 2).toBeCloseTo(g.offY + (c.y + c.h / 2) * g.vh, 6);
  });

  it("a pill lens is 1.7 times as wide as it is tall; a circle is round", () => {
    const lens = (shape: Effect["shape"]) => draw([effect("loupe", { ...follow, shape })], 2).hits!.get("fx-loupe") as Rect;
    expect(lens("pill").w / lens("pill").h).toBeCloseTo(1.7, 9);
    expect(lens("circle").w).toBeCloseTo(lens("circle").h, 9);
    expect(lens("circle").h).toBeCloseTo(2 * Math.max(10, 0.5 * 0.24 * m), 6);
  });

  it("following the pointer over a track without samples draws nothing and stores no hit", () => {
    const { calls, hits } = draw([effect("loupe", { follow: true })], 2, { track: emptyPointerTrack });
    expect(calls).toEqual([]);
    expect(hits!.size).toBe(0);
  });
});

describe("focus", () => {
  it("cuts its pointer window at the pointer in the card's own frame, the card being off the canvas origin", () => {
    const env = testEnv();
    draw([effect("focus", { follow: true, scale: 0.5, size: 0.2 })], 2, { env });
    // The window's soft shape is drawn on a canvas of its own, laid where the window is.
    const mask = env.work.get("effects.focus.mask")!;
    const [ax, ay, radius] = named(mask.calls, "arc")[0];
    const half = env.work.get("effects.focus.half")!;
    const [mx, my] = named(half.calls, "drawImage")[1].slice(5) as number[];
    const [x, y] = [ax + mx, ay + my];
    const { mapX, mapY } = pictureMapper(g);
    const [qw, qh] = [Math.round(g.dw / 4), Math.round(g.dh / 4)];
    const u = Math.ceil(2 * (1.5 + 9 * 0.5)) + 2;
    const i = 2 * 60;
    expect(x).toBeCloseTo(((mapX(fixture.track.x[i] / g.vw) - g.ox) * qw) / g.dw + u, 6);
    expect(y).toBeCloseTo(((mapY(fixture.track.y[i] / g.vh) - g.oy) * qh) / g.dh + u, 6);
    expect(radius).toBeCloseTo(Math.max(6, (0.2 * m) / 4), 9);
  });
});

describe("inset", () => {
  it("stores its card under its id only when given a map; the card is never more than 0.6 × pillSize of the picture", () => {
    const big = effect("inset", { scale: 1, pillSize: 0.5 }, "card");
    const card = draw([big], 2).hits!.get(big.id) as Rect;
    const R = regionRect(fixtureRegions.card, g);
    expect(card.w / card.h).toBeCloseTo(R.w / R.h, 9);
    expect(Math.max(card.w / g.dw, card.h / g.dh)).toBeCloseTo(0.3, 9);
    const small = effect("inset", { scale: 0 }, "button");
    expect((draw([small], 2).hits!.get(small.id) as Rect).w).toBeCloseTo(1.2 * regionRect(fixtureRegions.button, g).w, 9);
    expect(draw([small, effect("loupe", { follow: false })], 2, { hits: false }).hits).toBeUndefined();
  });
});

describe("reveal", () => {
  const R = regionRect(fixtureRegions.button, g);
  /** How much of the region a "left" wipe has cleared, read from its covered clip; 1 when nothing is covered. */
  const cleared = (patch: Partial<Effect>, t: number) => {
    const { calls } = draw([effect("reveal", { direction: "left", mode: "dim", outline: false, flash: 0, ...patch })], t);
    const rects = named(calls, "rect");
    if (rects.length === 0) return 1;
    return (rects[1][0] - R.x) / R.w;
  };

  // 4 s long, cleared over 0.8 s.
  it.each([
    ["phase 0 starts clearing at its start", { phase: 0 }, [0, 0.4, 0.8], [0, 0.5, 1]],
    ["phase 1 clears during its last transition", { phase: 1 }, [0.1, 3.19, 3.6, 3.99], [0, 0, 0.5, expect.closeTo(0.9875, 6)]],
    ["phase 0.5 clears round the middle", { phase: 0.5 }, [1.59, 2, 2.41], [0, 0.5, 1]],
    ["reversed, it is clear first and covered at the end", { phase: 0, reverse: true }, [0, 0.4, 0.8, 3.99], [1, 0.5, 0, 0]],
  ])("%s", (_, patch, times, want) => {
    expect(times.map((t) => cleared(patch, t))).toEqual(want.map((w) => (typeof w === "number" ? expect.closeTo(w, 6) : w)));
  });

  it("at weight 0 (its first instant) draws its cover", () => {
    const { calls } = draw([effect("reveal", { mode: "solid", start: 1, end: 5 })], 1);
    expect(named(calls, "fillRect")[0]).toEqual([R.x, R.y, R.w, R.h]);
  });

  it("once cleared draws only its rules: nothing at all without glow and frame", () => {
    expect(painted(draw([effect("reveal", { phase: 0, flash: 0, outline: false })], 2).calls)).toEqual([]);
    expect(named(draw([effect("reveal", { phase: 0, flash: 0, outline: true })], 2).calls, "stroke")).toHaveLength(0);
  });

  it("dissolves the same cells in the same order every frame, seeded by its id", () => {
    const cells = (id: string, t: number) =>
      named(draw([effect("reveal", { id, direction: "dissolve", phase: 0, outline: false })], t).calls, "rect").slice(1);
    expect(cells("a", 0.3)).toEqual(cells("a", 0.3));
    expect(cells("a", 0.3)).not.toEqual(cells("b", 0.3));
    // Fewer cells covered as it clears, and each still covered was covered before.
    const [early, late] = [cells("a", 0.2), cells("a", 0.5)];
    expect(late.length).toBeLessThan(early.length);
    const key = (r: number[]) => r.join(",");
    expect(late.every((c) => early.map(key).includes(key(c)))).toBe(true);
    // At the start the whole grid is covered.
    const cols = Math.max(4, Math.round(R.w / (0.03 * m)));
    const rows = Math.max(3, Math.round(R.h / (0.03 * m)));
    expect(cells("a", 0)).toHaveLength(cols * rows);
  });

  it("blinds cover eight slats, each shrinking from its top", () => {
    const rects = named(draw([effect("reveal", { direction: "blinds", phase: 0 })], 0.4).calls, "rect").slice(1);
    expect(rects).toHaveLength(8);
    rects.forEach(([x, y, w, h], i) => {
      expect([x, w]).toEqual([R.x, R.w]);
      expect(y).toBeCloseTo(R.y + (i + 0.5) * (R.h / 8), 6);
      expect(h).toBeCloseTo(R.h / 16, 6);
    });
  });
});

describe("without work canvases", () => {
  const bare = () => testEnv(undefined, { noCanvas: true });
  it("a pixel reveal still hides its region, under a dark plate", () => {
    const R = regionRect(fixtureRegions.button, g);
    const { calls } = draw([effect("reveal", { mode: "pixelate", outline: false, flash: 0 })], 0.2, { env: bare() });
    expect(named(calls, "fillRect")).toEqual([[R.x, R.y, R.w, R.h]]);
    expect(calls.some((c) => c.name === "fillStyle=" && c.args[0] === "rgba(0,0,0,0.95)")).toBe(true);
  });

  it.each(["focus", "colorpop"] as const)("%s draws nothing", (kind) => {
    expect(painted(draw([effect(kind, { outline: false }, "card")], 2, { env: bare() }).calls)).toEqual([]);
  });
});

describe("a region far bigger than the card", () => {
  // 10 000 pictures wide and high: the grids and stripes sized by it must visit only what shows.
  const huge = { x: -5000, y: -5000, w: 1e4, h: 1e4 };
  it.each([
    ["reveal's dissolve", effect("reveal", { ...huge, direction: "dissolve", phase: 0.5 })],
    ["reveal's plate hatching", effect("reveal", { ...huge, mode: "solid" })],
    ["reveal's pixel grid", effect("reveal", { ...huge, mode: "pixelate" })],
    ["the dimmer's stripes", effect("dimmer", { ...huge, outline: true })],
  ])("%s draws in a bounded number of calls", (_, e) => {
    const { calls } = draw([e], 1.2);
    expect(calls.length).toBeGreaterThan(10);
    expect(calls.length).toBeLessThan(5000);
    expect(allFinite(calls)).toEqual([]);
  });

  it("the pixel grid still covers the whole card, its cells the size a card-sized region would have", () => {
    const env = testEnv();
    const { calls } = draw([effect("reveal", { ...huge, mode: "pixelate", scale: 0.5 })], 1.2, { env });
    const up = calls.filter((c) => c.name === "drawImage" && c.args[0] !== source).map((c) => c.args.slice(1) as number[]);
    expect(up).toHaveLength(1);
    const [, , nj, ni, dx, dy, dw, dh] = up[0];
    expect(dx).toBeLessThanOrEqual(g.ox);
    expect(dy).toBeLessThanOrEqual(g.oy);
    expect(dx + dw).toBeGreaterThanOrEqual(g.ox + g.dw);
    expect(dy + dh).toBeGreaterThanOrEqual(g.oy + g.dh);
    const B = Math.max(4, 0.035 * m);
    expect(dw / nj).toBeCloseTo(B, 0);
    expect(dh / ni).toBeCloseTo(B, 0);
  });
});

describe("jolt", () => {
  /** Where the lifted copy lands on the canvas: the last source draw's x. */
  const copyX = (e: Effect, t: number) => sourceDraws(draw([e], t).calls).at(-1)![4];
  it.each([
    ["4 s long stops after 0.7 s", 4, 0.7],
    ["0.5 s long stops after 0.4 s", 0.5, 0.4],
    ["0.2 s long shakes all through", 0.2, 0.2],
    ["0.1 s long shakes all through", 0.1, 0.2],
  ])("%s", (_, length, stop) => {
    const e = effect("jolt", { end: length, transition: 0.01, count: 3, scale: 1 });
    const R = regionRect(e, g);
    const shake = Math.min(stop, length);
    const moving = [0.05, 0.1, 0.25, 0.4].map((f) => copyX(e, f * shake));
    expect(moving.every((x) => Math.abs(x - R.x) > 0.5)).toBe(true);
    for (const t of [stop + 0.001, (stop + length) / 2, length - 0.005].filter((t) => t > stop && t < length))
      expect(copyX(e, t)).toBeCloseTo(R.x, 9);
  });
});

describe("flip", () => {
  // Transition 0.7 s: the turn is edge-on when ease-out(t / 0.7) = 0.5.
  const edgeOn = 0.7 * (1 - Math.cbrt(0.5));
  it.each([
    ["sideways", "left", 0],
    ["over", "down", 1],
  ])("%s shows its back face first, then turns edge-on about its own axis", (_, direction, axis) => {
    const e = effect("flip", { direction: direction as Effect["direction"], color: "#123456" });
    const first = draw([e], 0.02).calls;
    expect(first.some((c) => c.name === "fillStyle=" && c.args[0] === "#123456")).toBe(true);
    // Only the socket reads the source: the card shows its back face.
    expect(sourceDraws(first)).toHaveLength(1);
    const squash = draw([e], edgeOn).calls.find((c) => c.name === "scale")!.args as number[];
    expect(squash[axis]).toBeCloseTo(0.02, 9);
    expect(squash[1 - axis]).toBeCloseTo(0.88, 6);
    // Past edge-on the front face shows.
    const front = draw([e], 0.4).calls;
    expect(sourceDraws(front)).toHaveLength(2);
    expect(front.some((c) => c.name === "fillStyle=" && c.args[0] === "#123456")).toBe(false);
  });
});

describe("colour pop", () => {
  it("draws nothing on a context without a canvas", () => {
    const r = recordingContext(640, 360);
    const ctx = new Proxy(r.ctx, { get: (t, k) => (k === "canvas" ? undefined : Reflect.get(t, k)) });
    drawRegionEffect(ctx, [effect("colorpop")], g, fixture.track, 2, source, testEnv().env);
    expect(r.calls).toEqual([]);
  });

  it("copies the card's device pixels under the transform in force", () => {
    const r = recordingContext(640, 360);
    const env = testEnv();
    r.ctx.translate(-100, 20);
    r.ctx.scale(0.5, 0.5);
    drawRegionEffect(r.ctx, [effect("colorpop")], g, fixture.track, 2, source, env.env);
    const copy = env.work.get("effects.colorpop")!;
    const [[, sx, sy, sw, sh]] = named(copy.calls, "drawImage");
    expect([sx, sy, sw, sh]).toEqual([0, 40, Math.ceil(-100 + 0.5 * 588), Math.ceil(20 + 0.5 * 337) - 40]);
  });
});

// Every variant the panel can set, of each kind, on several regions.
const VARIANTS: Record<string, Partial<Effect>[]> = {
  reveal: product({
    mode: ["pixelate", "blur", "solid", "dim"],
    direction: ["left", "right", "up", "down", "center", "dissolve", "blinds", "pop"],
    reverse: [false, true],
    text: ["", "Secret"],
  }),
  loupe: product({ follow: [true, false], shape: ["circle", "rounded", "square", "pill", "hex"], color: ["#ffffff", ""] }),
  focus: product({ follow: [true, false], outline: [true, false], scale: [0, 1], dim: [0, 0.5] }),
  inset: product({ outline: [true, false], lx: [0.1, 0.9], ly: [0.2, 0.8], pillSize: [0.3, 1] }),
  isolate: product({ outline: [true, false], dim: [0, 0.55] }),
  colorpop: product({ outline: [true, false], strength: [0, 1] }),
  hover: product({ outline: [true, false], bob: [0, 1] }),
  wiggle: product({ bob: [0, 1], scale: [0, 1] }),
  popup: product({ outline: [true, false], dim: [0, 0.3] }),
  flip: product({ direction: ["left", "right", "up", "down"] }),
  elastic: product({ count: [1, 2, 9] }),
  jolt: product({ outline: [true, false], count: [1, 3, 12] }),
  blurin: product({ scale: [0, 0.5, 1] }),
  dimmer: product({ outline: [true, false], strength: [0, 0.8] }),
};

function product(axes: Record<string, unknown[]>): Partial<Effect>[] {
  return Object.entries(axes).reduce<Partial<Effect>[]>(
    (out, [key, values]) => out.flatMap((o) => values.map((v) => ({ ...o, [key]: v }))),
    [{}],
  );
}

describe("every lens and lift leaves the context as it found it", () => {
  const regions = Object.keys(fixtureRegions) as FixtureRegion[];
  for (const [kind, variants] of Object.entries(VARIANTS))
    it(`${kind}: ${variants.length} variants at entrance, hold and exit`, () => {
      const sample = newEffect(kind as EffectKind, 0, 60, [], "x");
      const times = [0.3 * sample.transition, 2, 4 - 0.3 * sample.transition];
      const env = testEnv();
      const list = variants.map((v, i) => effect(kind as EffectKind, { ...v, id: `v${i}` }, regions[i % regions.length]));
      const pass = () =>
        times.map((t) => {
          const frame = draw(list, t, { env });
          return { frame, made: env.made.length, work: env.work.size };
        });
      const frames = pass();
      expect(painted(frames[0].frame.calls).length).toBeGreaterThan(0);
      for (const { frame } of frames) {
        expect(frame.names).not.toContain("getImageData");
        expect(allFinite(frame.calls)).toEqual([]);
      }
      // Work canvases are made on the first frame; shadow pictures once per size (a growing card
      // needs a few), never again for a frame drawn before.
      expect(frames.map((f) => f.work)).toEqual(times.map(() => frames[0].work));
      const made = env.made.length;
      pass();
      expect(env.made.length).toBe(made);
      // Work canvases are left as they were found, too.
      for (const work of env.work.values()) work.expectRestored();
    });
});
