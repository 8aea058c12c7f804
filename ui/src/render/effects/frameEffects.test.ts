import { describe, expect, it } from "vitest";
import type { Effect, EffectKind } from "../../model/elements/effect";
import { effectCatalogue, newEffect } from "../../model/elements/effectCatalogue";
import type { StickerMedia } from "../../model/stickerMedia";
import { effectFixture, fixtureRegions } from "../../testing/effectFixture";
import { recordingContext, type Call } from "../../testing/recordingContext";
import { testEnv } from "../../testing/renderEnv";
import type { Rect } from "../types";
import { cameraShakeAt, drawGlitch, drawSplitEffect, glitchAmountAt, splitEffectAt } from "./camera";
import { drawFrameEffect } from "./frame";
import { gradeLooks, grainTileLevels, letterboxHeight } from "./looks";
import { effectDrawers } from "./region";

const [W, H] = [640, 360];
const c = Math.min(W, H);

function effect(kind: EffectKind, patch: Partial<Effect> = {}): Effect {
  return { ...newEffect(kind, 0, 60, [], `fx-${kind}`), start: 0, end: 4, ...patch };
}

type Env = ReturnType<typeof testEnv>;

/** Draws the frame effects at t on a fresh recording context; answers its calls and the hit map. */
function draw(effects: Effect[], t: number, options: { hits?: boolean; env?: Env } = {}) {
  const r = recordingContext(W, H);
  const { env } = options.env ?? testEnv();
  const hits = options.hits === false ? undefined : new Map<string, unknown>();
  drawFrameEffect(r.ctx, effects, W, H, t, env, hits);
  r.expectRestored();
  return { calls: r.calls, hits, names: r.names() };
}

const DRAWING = ["fill", "fillRect", "stroke", "fillText", "drawImage", "strokeText", "putImageData"];
const drawn = (calls: Call[]) => calls.filter((c) => DRAWING.includes(c.name));
const texts = (calls: Call[]) => calls.filter((c) => c.name === "fillText").map((c) => c.args[0]);
const allFinite = (calls: Call[]) =>
  calls.filter((c) => !c.args.every((a) => typeof a !== "number" || Number.isFinite(a))).map((c) => c.name);

interface Filled {
  rect: Rect;
  fillStyle: unknown;
  alpha: number;
}

/** Every rounded rectangle filled, with the fill style and alpha it was filled at. */
function filledRoundRects(calls: Call[]): Filled[] {
  const stack: { fillStyle: unknown; alpha: number }[] = [];
  let state = { fillStyle: "#000000" as unknown, alpha: 1 };
  let arcs: number[][] = [];
  const out: Filled[] = [];
  for (const call of calls) {
    if (call.name === "save") stack.push({ ...state });
    else if (call.name === "restore") state = stack.pop() ?? state;
    else if (call.name === "fillStyle=") state.fillStyle = call.args[0];
    else if (call.name === "globalAlpha=") state.alpha = call.args[0] as number;
    else if (call.name === "beginPath") arcs = [];
    else if (call.name === "arcTo") arcs.push(call.args as number[]);
    else if (call.name === "fill" && arcs.length === 4) {
      const [right, , left] = [arcs[0][0], arcs[1][0], arcs[2][0]];
      out.push({ rect: { x: left, y: arcs[0][1], w: right - left, h: arcs[1][1] - arcs[0][1] }, ...state });
    }
  }
  return out;
}

describe("the drawer table", () => {
  it("registers the nine frame kinds and the three camera kinds under their catalogue families", () => {
    const byFamily = (family: string) =>
      Object.entries(effectDrawers)
        .filter(([, d]) => d!.family === family)
        .map(([k]) => k)
        .sort();
    expect(byFamily("frame")).toEqual(
      ["confetti", "grade", "grain", "leak", "letterbox", "lowerthird", "steps", "sticker", "vignette"].sort(),
    );
    expect(byFamily("camera")).toEqual(["glitch", "shake", "split"]);
    for (const [kind, drawer] of Object.entries(effectDrawers))
      expect(drawer!.family).toBe(effectCatalogue.find((r) => r.key === kind)!.family);
  });
});

describe("drawFrameEffect", () => {
  it.each([
    ["before its start", 1.9, false],
    // No envelope test: the burst is thrown at once.
    ["at its start", 2, true],
    ["at its end", 5, false],
  ])("confetti from 2 s to 5 s %s", (_, t, shown) => {
    expect(drawn(draw([effect("confetti", { start: 2, end: 5 })], t).calls).length > 0).toBe(shown);
  });

  it("ignores region and camera kinds", () => {
    const others = effectCatalogue.filter((r) => r.family !== "frame").map((r) => effect(r.key));
    expect(draw(others, 2).calls).toEqual([]);
  });

  it("draws in list order: the later effect on top", () => {
    const { calls } = draw([effect("sticker", { text: "🎉" }), effect("sticker", { text: "🚀", id: "b" })], 2);
    expect(texts(calls)).toEqual(["🎉", "🚀"]);
  });

  it("stores the hit rectangles of sticker, confetti, lower third and steps, only when given a map", () => {
    const list = (["sticker", "confetti", "lowerthird", "steps", "vignette", "letterbox", "leak", "grade", "grain"] as const).map(
      (k) => effect(k),
    );
    expect([...draw(list, 2).hits!.keys()].sort()).toEqual(["fx-confetti", "fx-lowerthird", "fx-steps", "fx-sticker"]);
    expect(draw(list, 2, { hits: false }).hits).toBeUndefined();
  });
});

describe("sticker", () => {
  const framesAsked: number[] = [];
  const gif: StickerMedia = {
    kind: "gif",
    width: 200,
    height: 100,
    frame: (t) => (framesAsked.push(t), { width: 200, height: 100 } as unknown as CanvasImageSource),
  };
  const env = () => testEnv(undefined, { stickers: { "party.gif": gif } });
  const sticker = (patch: Partial<Effect>) => effect("sticker", { start: 1, end: 4, lx: 0.5, ly: 0.5, ...patch });

  it("a GIF plays from the effect's start: its frame is asked for the time since the start", () => {
    framesAsked.length = 0;
    for (const t of [1, 1.25, 3.5]) draw([sticker({ source: "gif", file: "party.gif" })], t, { env: env() });
    // At the very start the pop has not begun (scale 0), so nothing is drawn.
    expect(framesAsked).toEqual([0.25, 2.5]);
  });

  it.each([
    ["an emoji", { source: "emoji" }, 1, "fillText"],
    ["a loaded 2:1 GIF", { source: "gif", file: "party.gif" }, 2, "drawImage"],
    ["a picture not loaded yet", { source: "image", file: "late.png" }, 1, null],
    ["a picture sticker without a file", { source: "image", file: "" }, 1, "fillText"],
  ] as const)("%s: draws %s and keeps a hit box 1.1 times its size", (_, patch, aspect, call) => {
    const { calls, hits } = draw([sticker(patch)], 2, { env: env() });
    const p = 0.16 * c;
    expect(hits!.get("fx-sticker")).toEqual({
      x: expect.closeTo(W / 2 - 0.55 * aspect * p, 9),
      y: expect.closeTo(H / 2 - 0.55 * p, 9),
      w: expect.closeTo(1.1 * aspect * p, 9),
      h: expect.closeTo(1.1 * p, 9),
    });
    expect(drawn(calls).map((c) => c.name)).toEqual(call ? [call] : []);
  });

  it("an empty emoji text shows a thumbs-up; a stored opacity of 0 counts as full", () => {
    const { calls } = draw([sticker({ text: "  ", strength: 0 })], 2);
    expect(texts(calls)).toEqual(["👍"]);
    expect(calls.filter((c) => c.name === "globalAlpha=").map((c) => c.args[0])).toEqual([1]);
  });
});

describe("confetti", () => {
  const pieces = (calls: Call[]) => calls.filter((c) => c.name === "fillRect" || c.name === "fill").length;

  it.each([
    [5, 10],
    [120, 120],
    [1000, 400],
  ])("number %i throws %i pieces", (number, n) => {
    expect(pieces(draw([effect("confetti", { number, ly: 0.5 })], 0.05).calls)).toBe(n);
  });

  it.each([
    // Just after the start every piece is within a pixel of the origin.
    ["two piece sizes below the canvas, less 2 px", -2, 120],
    ["two piece sizes below the canvas, plus 2 px", 2, 0],
  ])("pieces thrown from %s are drawn: %i", (_, offset, n) => {
    const w = Math.max(3, 0.014 * c);
    const ly = (H + 2 * w + offset) / H;
    expect(pieces(draw([effect("confetti", { ly })], 0.001).calls)).toBe(n);
  });

  it("fades out over the last quarter of its span, ignoring the transition", () => {
    const alphas = (t: number) =>
      draw([effect("confetti", { end: 4 })], t)
        .calls.filter((c) => c.name === "globalAlpha=")
        .map((c) => c.args[0]);
    expect(alphas(2.9)).toEqual([1]);
    expect(alphas(3.5)).toEqual([expect.closeTo(0.5, 9)]);
  });
});

describe("lower third", () => {
  const b = 0.05 * c;
  const u = 0.03 * c;
  const g = 0.75 * b;
  const plate = (patch: Partial<Effect>) => draw([effect("lowerthird", patch)], 2).hits!.get("fx-lowerthird") as Rect;

  it.each([
    ["name and role", "Ada", "Designer", 1.4 * g + 1.15 * b + 1.35 * u + 0.25 * u],
    ["a name alone", "Ada", "", 1.4 * g + 1.15 * b],
    ["a role alone (the body's first line)", "", "Designer\nsecond line", 1.4 * g + 1.35 * u],
    ["neither: an empty plate 1.05 b tall", " ", "", 1.05 * b],
  ])("%s", (_, text, body, height) => {
    expect(plate({ text, body }).h).toBeCloseTo(height, 9);
  });

  it("is centred on its point; a right bar sits at the plate's right end", () => {
    const whole = plate({ text: "Ada", body: "Designer", lx: 0.5, ly: 0.8 });
    expect(whole.x + whole.w / 2).toBeCloseTo(W / 2, 9);
    expect(whole.y + whole.h / 2).toBeCloseTo(0.8 * H, 9);
    const barOf = (side: "left" | "right") => {
      const patch = { side, text: "Ada", body: "Designer", lx: 0.5, ly: 0.8 };
      const fills = filledRoundRects(draw([effect("lowerthird", patch)], 2).calls);
      return fills.find((f) => f.fillStyle === "#ffd640")!.rect;
    };
    expect(barOf("left").x).toBeCloseTo(whole.x, 6);
    expect(barOf("right").x + barOf("right").w).toBeCloseTo(whole.x + whole.w, 6);
  });
});

describe("steps", () => {
  it.each([
    [7, 5, "5", 5],
    [3, 5, "3", 3],
    [0, 5, "1", 1],
    [2, 40, "2", 2],
  ])("number %i of count %i shows step %s with %i segments filled", (number, count, shown, full) => {
    const { calls } = draw([effect("steps", { number, count, text: "", outline: false, textColor: "#ffffff" })], 2);
    const N = Math.min(20, count);
    expect(texts(calls)).toEqual([shown, "Step", `of ${N}`]);
    const b = 0.03 * c;
    const F = Math.max(3, 0.22 * b);
    const segments = filledRoundRects(calls).filter((f) => Math.abs(f.rect.h - F) < 1e-9);
    const tracks = segments.filter((s) => s.alpha < 0.5);
    const fills = segments.filter((s) => s.alpha === 1);
    expect(tracks).toHaveLength(N);
    expect(fills).toHaveLength(full);
    for (const f of fills) expect(f.rect.w).toBeCloseTo(tracks[0].rect.w, 9);
  });
});

describe("looks", () => {
  it("letterbox bars are size × 0.4 of the height at full weight, nothing below half a pixel", () => {
    expect(letterboxHeight({ size: 0.5 }, 360, 1)).toBeCloseTo(72, 9);
    expect(draw([effect("letterbox", { size: 0.001 })], 2).calls).toEqual([]);
    const rows = draw([effect("letterbox", { size: 0.5 })], 2)
      .calls.filter((c) => c.name === "fillRect")
      .map((c) => [c.args[1], c.args[3]]);
    expect(rows).toEqual([
      [0, 72],
      [288, 72],
      [71, 1],
      [288, 1],
    ]);
  });

  it.each([...gradeLooks.map((l) => [l.key, l] as const), ["sepia (unknown)", gradeLooks[0]] as const])(
    "grade %s draws its look's filter and tint",
    (variant, look) => {
      const env = testEnv();
      const { calls } = draw([effect("grade", { variant: variant.split(" ")[0] })], 2, { env });
      // The filter is applied on the way to the frame's copy, which is drawn back.
      const copy = env.work.get("effects.frameCopy")!.calls;
      expect(copy.filter((c) => c.name === "filter=").map((c) => c.args[0])).toEqual([look.filter]);
      expect(calls.filter((c) => c.name === "drawImage")).toHaveLength(1);
      const blends = calls.filter((c) => c.name === "globalCompositeOperation=").map((c) => c.args[0]);
      expect(blends).toEqual(look.tint ? [look.tint.blend] : []);
    },
  );

  it("the grain tile is the 31-bit generator from 7, exactly as in integers", () => {
    const want = new Uint8Array(256 * 256);
    let state = 7n;
    for (let i = 0; i < want.length; i++) {
      state = (state * 1103515245n + 12345n) % 2n ** 31n;
      want[i] = 96 + Number((state >> 8n) % 128n);
    }
    expect(grainTileLevels()).toEqual(want);
  });
});

describe("camera shake", () => {
  const shake = (start: number, end: number, scale: number, id: string) => effect("shake", { start, end, scale, id });

  it.each([
    ["equal lengths: the one that started later", [shake(1, 1.5, 0.2, "a"), shake(1.2, 1.7, 0.9, "b")], "b"],
    ["equal lengths, listed the other way round", [shake(1.2, 1.7, 0.9, "b"), shake(1, 1.5, 0.2, "a")], "b"],
    ["unequal lengths: the smaller elapsed fraction", [shake(0.5, 2.5, 0.2, "a"), shake(1.2, 1.5, 0.9, "b")], "a"],
  ])("of two overlapping shakes, %s drives the camera", (_, list, driver) => {
    const t = 1.4;
    expect(cameraShakeAt(list, t, W, H)).toEqual(cameraShakeAt([list.find((e) => e.id === driver)!], t, W, H));
  });

  it("counts its end, flashes fully at its start and punches in by 1 + 0.07 h + 0.02 d", () => {
    const e = effect("shake", { start: 1, end: 1.5, scale: 0.6, flash: 0.45 });
    expect(cameraShakeAt([e], 1, W, H)).toMatchObject({ scale: expect.closeTo(1 + 0.07 * 0.6 + 0.02 * 0.6, 9), flash: 0.45 });
    expect(cameraShakeAt([e], 1.5, W, H)).toEqual({ dx: 0, dy: 0, scale: expect.closeTo(1.012, 9), flash: 0 });
    expect(cameraShakeAt([e], 1.5001, W, H)).toBeNull();
    expect(cameraShakeAt([effect("glitch")], 1, W, H)).toBeNull();
  });
});

describe("glitch", () => {
  const glitch = effect("glitch", { start: 1, end: 1.5, strength: 0.7 });
  const run = (t: number, env = testEnv()) => {
    const r = recordingContext(W, H);
    drawGlitch(r.ctx, [glitch], W, H, t, env.env);
    r.expectRestored();
    return r.calls;
  };

  it.each([
    ["at its start", 1, 0],
    ["in its middle", 1.25, 0.7],
    ["just before its end", 1.4999, expect.closeTo(0, 3)],
    ["at its end", 1.5, null],
  ])("%s tears by %s", (_, t, b) => {
    expect(glitchAmountAt([glitch], t)?.b ?? null).toEqual(b);
  });

  it("draws nothing at its start or end and, in its middle, reads the frame once", () => {
    expect(run(1)).toEqual([]);
    expect(run(1.5)).toEqual([]);
    const middle = run(1.25);
    expect(middle.filter((c) => c.name === "drawImage").length).toBeGreaterThan(2);
    expect(middle.map((c) => c.name)).not.toContain("getImageData");
  });
});

describe("focus split", () => {
  const split = (patch: Partial<Effect> = {}) => effect("split", { ...fixtureRegions.button, start: 0, end: 4, ...patch });
  const card = (w: number, h: number): Rect => ({ x: (W - w) / 2, y: (H - h) / 2, w, h });

  it.each([
    ["a card bigger than the room shrinks into it", card(560, 315), Math.min((0.45 * W) / 560, (0.88 * H) / 315)],
    ["a card smaller than the room keeps its size", card(200, 100), 1],
  ])("%s", (_, rect, s) => {
    expect(splitEffectAt([split()], 2, W, H, rect)!.s).toBeCloseTo(s, 9);
  });

  it.each([
    ["left", 0.26 * W],
    ["right", 0.74 * W],
  ] as const)("side %s slides the card's centre to x = %f", (side, x) => {
    const rect = card(560, 315);
    const got = splitEffectAt([split({ side })], 2, W, H, rect)!;
    expect(got.tx + got.s * (rect.x + rect.w / 2)).toBeCloseTo(x, 9);
    expect(got.ty + got.s * (rect.y + rect.h / 2)).toBeCloseTo(H / 2, 9);
  });

  it("none in force is nothing; several are led by the one furthest in", () => {
    const rect = card(560, 315);
    expect(splitEffectAt([split()], 4, W, H, rect)).toBeNull();
    expect(splitEffectAt([split({ end: 0.0001 })], 0.00001, W, H, rect)).toBeNull();
    const [early, late] = [split({ id: "early", side: "right" }), split({ id: "late", start: 1.9 })];
    const got = splitEffectAt([late, early], 2, W, H, rect)!;
    expect(got.active.map((a) => a.effect.id)).toEqual(["early", "late"]);
    expect(got.tx + got.s * (rect.x + rect.w / 2)).toBeGreaterThan(W / 2);
  });

  it("the enlargement stays where lx, ly put it, clamped inside the canvas", () => {
    const f = effectFixture(W, H);
    const hits = new Map<string, unknown>();
    const list = [split({ id: "in", lx: 0.8, ly: 0.5 }), split({ id: "out", lx: 2, ly: -1 })];
    const state = splitEffectAt(list, 2, W, H, { x: f.geometry.ox, y: f.geometry.oy, w: f.geometry.dw, h: f.geometry.dh })!;
    const r = recordingContext(W, H);
    drawSplitEffect(r.ctx, state, f.geometry, W, H, {} as CanvasImageSource, f.radius, testEnv().env, hits);
    r.expectRestored();
    const [inside, out] = [hits.get("in") as Rect, hits.get("out") as Rect];
    expect(inside.x + inside.w / 2).toBeCloseTo(0.8 * W, 9);
    expect(inside.y + inside.h / 2).toBeCloseTo(0.5 * H, 9);
    expect(out.x + out.w).toBeCloseTo(0.99 * W, 9);
    expect(out.y).toBeCloseTo(0.01 * H, 9);
  });
});

// Every variant the panel can set, of each kind.
const VARIANTS: Record<string, Partial<Effect>[]> = {
  sticker: product({
    motion: ["pop", "bounce", "wiggle", "float", "spin"],
    source: ["emoji", "image", "gif"],
    file: ["", "party.gif", "still.png"],
    reverse: [false, true],
  }),
  // A burst is over in well under 4 s: this one lasts 1.6 s.
  confetti: product({ number: [5, 120, 1000], softness: [0, 1], ly: [0.5, 1], end: [1.6] }),
  lowerthird: product({
    side: ["left", "right"],
    pillShape: ["pill", "rounded", "square", "plain"],
    outline: [true, false],
    text: ["Ada Lovelace", ""],
    body: ["", "Engineer\nsecond"],
  }),
  steps: product({
    pillShape: ["pill", "rounded", "square"],
    outline: [true, false],
    number: [1, 3, 7],
    count: [1, 5, 30],
    text: ["", "Choose a file"],
  }),
  vignette: product({ dim: [0, 0.6, 1], softness: [0, 1], color: ["#000000", "red"] }),
  letterbox: product({ size: [0, 0.3, 1] }),
  leak: product({ corner: ["tl", "tr", "bl", "br"], bob: [0, 1], size: [0, 0.6, 2] }),
  grade: product({ variant: [...gradeLooks.map((l) => l.key), "unknown"], strength: [0, 0.8] }),
  grain: product({ scale: [0, 1], strength: [0.35, 1] }),
};

function product(axes: Record<string, unknown[]>): Partial<Effect>[] {
  return Object.entries(axes).reduce<Partial<Effect>[]>(
    (out, [key, values]) => out.flatMap((o) => values.map((v) => ({ ...o, [key]: v }))),
    [{}],
  );
}

const stickerEnv = () =>
  testEnv(undefined, {
    stickers: {
      "party.gif": { kind: "gif", width: 120, height: 80, frame: () => ({}) as CanvasImageSource },
      "still.png": { kind: "image", width: 64, height: 64, frame: () => ({}) as CanvasImageSource },
    },
  });

const timesOf = (kind: EffectKind) => {
  const transition = newEffect(kind, 0, 60, [], "x").transition;
  const end = kind === "confetti" ? 1.6 : 4;
  return [0.3 * transition, end / 2, end - 0.3 * transition];
};

/** Draws the three frames; checks state, finite arguments and that canvases are made on the first frame only. */
function sweep(kind: EffectKind, frame: (t: number, env: Env) => Call[]) {
  const env = stickerEnv();
  const made = timesOf(kind).map((t, i) => {
    const calls = frame(t, env);
    if (i === 1) expect(drawn(calls).length).toBeGreaterThan(0);
    expect(calls.map((c) => c.name)).not.toContain("getImageData");
    expect(allFinite(calls)).toEqual([]);
    return env.made.length;
  });
  expect(made).toEqual([made[0], made[0], made[0]]);
}

describe("every frame and camera effect leaves the context as it found it", () => {
  for (const [kind, variants] of Object.entries(VARIANTS))
    it(`${kind}: ${variants.length} variants at entrance, hold and exit`, () => {
      const list = variants.map((v, i) => effect(kind as EffectKind, { ...v, id: `v${i}` }));
      sweep(kind as EffectKind, (t, env) => draw(list, t, { env }).calls);
    });

  it("glitch: counts and strengths at entrance, hold and exit", () => {
    const list = product({ count: [0, 6, 40], strength: [0.2, 1] }).map((v, i) =>
      effect("glitch", { ...v, id: `g${i}`, start: 0, end: 4 }),
    );
    sweep("glitch", (t, env) =>
      list.flatMap((e) => {
        const r = recordingContext(W, H);
        drawGlitch(r.ctx, [e], W, H, t, env.env);
        r.expectRestored();
        return r.calls;
      }),
    );
  });

  it("split: sides, places and sizes at entrance, hold and exit", () => {
    const f = effectFixture(W, H);
    const g = f.geometry;
    const list = product({ side: ["left", "right"], lx: [0.1, 0.74, 3], scale: [0, 1], w: [0.14, 0.001] }).map((v, i) =>
      effect("split", { ...fixtureRegions.button, ...v, id: `s${i}` }),
    );
    sweep("split", (t, env) =>
      list.flatMap((e) => {
        const state = splitEffectAt([e], t, W, H, { x: g.ox, y: g.oy, w: g.dw, h: g.dh })!;
        const r = recordingContext(W, H);
        drawSplitEffect(r.ctx, state, g, W, H, {} as CanvasImageSource, f.radius, env.env);
        r.expectRestored();
        return r.calls;
      }),
    );
  });

  it("shake: strengths and flashes give finite moves", () => {
    for (const v of product({ scale: [0, 0.6, 3], flash: [0, 0.45, 2], end: [0.01, 0.45, 4] }))
      for (const t of [0, 0.005, 0.5, 1].map((f) => f * (v.end as number))) {
        const got = cameraShakeAt([effect("shake", v)], t, W, H)!;
        expect(Object.values(got).every(Number.isFinite)).toBe(true);
        expect(got.flash).toBeGreaterThanOrEqual(0);
        expect(got.flash).toBeLessThanOrEqual(1);
      }
  });

  it.each(["grade", "grain", "vignette", "glitch"] as const)("%s draws nothing without a 2D context for its canvas", (kind) => {
    const env = testEnv(undefined, { noCanvas: true });
    const r = recordingContext(W, H);
    if (kind === "glitch") drawGlitch(r.ctx, [effect("glitch")], W, H, 2, env.env);
    else drawFrameEffect(r.ctx, [effect(kind)], W, H, 2, env.env);
    r.expectRestored();
    expect(drawn(r.calls)).toEqual([]);
  });
});
