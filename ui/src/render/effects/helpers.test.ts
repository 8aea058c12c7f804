import { describe, expect, it } from "vitest";
import { emptyPointerTrack } from "../camera/pointer";
import { effectFixture, fixtureRegions } from "../../testing/effectFixture";
import { recordingContext } from "../../testing/recordingContext";
import { testEnv } from "../../testing/renderEnv";
import { countUpText } from "./countUp";
import { anchorPoint, effectAnchor, nearestPointInRect, pictureMapper, regionRect } from "./geometry";
import { dimAround } from "./picture";
import { SHADOW_CACHE, SHADOW_MAX_ENTRIES, SHADOW_MAX_PIXELS, softShadow, type ShadowPicture } from "./shadow";
import { shapePerimeter } from "./shapes";
import { leaderPath, sketchStroke } from "./strokes";
import { effectWindow, linearWeight } from "./timing";

const span = (start: number, end: number, transition: number) => ({ start, end, transition });

describe("effect timing", () => {
  it.each([
    ["before the start", span(2, 5, 0.5), 1.9, { weight: 0, pin: 0, progress: 0 }],
    ["at the start", span(2, 5, 0.5), 2, { weight: 0, pin: 0, progress: 0 }],
    ["half way in", span(2, 5, 0.5), 2.25, { weight: 0.5, pin: 0.5, progress: 0.25 / 3 }],
    ["holding", span(2, 5, 0.5), 3.5, { weight: 1, pin: 1, progress: 0.5 }],
    // The entrance stays done while the envelope falls.
    ["fading out", span(2, 5, 0.5), 4.75, { weight: 0.5, pin: 1, progress: 2.75 / 3 }],
    ["at the end", span(2, 5, 0.5), 5, { weight: 0, pin: 1, progress: 1 }],
    ["a transition under 0.05 s counts as 0.05 s", span(0, 1, 0), 0.025, { weight: 0.5, pin: 0.5, progress: 0.025 }],
  ])("%s", (_, effect, t, want) => {
    const got = effectWindow(effect, t);
    expect(got.weight).toBeCloseTo(want.weight, 9);
    expect(got.pin).toBeCloseTo(want.pin, 9);
    expect(got.progress).toBeCloseTo(want.progress, 9);
  });

  it("a 0.06 s effect with a 0.5 s transition rises for 0.05 s and peaks below 1 in the middle", () => {
    const e = span(1, 1.06, 0.5);
    const peak = effectWindow(e, 1.03).weight;
    // a = max(0.05, 0.03): the middle is 0.6 of the way up, smoothstep(0.6).
    expect(peak).toBeCloseTo(0.648, 9);
    expect(effectWindow(e, 1.01).weight).toBeLessThan(peak);
    expect(effectWindow(e, 1.05).weight).toBeLessThan(peak);
  });

  it("the straight envelope rises and falls over one transition", () => {
    expect([1.25, 3, 4.9].map((t) => linearWeight(span(1, 5, 0.5), t))).toEqual([0.5, 1, expect.closeTo(0.2, 9)]);
  });
});

describe("picture geometry", () => {
  const { geometry: g, track } = effectFixture();

  it("maps picture fractions through the card and the zoom crop", () => {
    const { mapX, mapY, scale } = pictureMapper(g);
    // The crop's corners land on the card's corners.
    expect(mapX(g.crop.sx / g.vw)).toBeCloseTo(60, 9);
    expect(mapY((g.crop.sy + g.crop.sh) / g.vh)).toBeCloseTo(40 + 297, 9);
    expect(scale).toBeCloseTo(528 / (1280 / 1.5), 9);
    const r = regionRect(fixtureRegions.button, g);
    expect(r.w).toBeCloseTo(0.14 * 1280 * scale, 9);
    expect(r.x).toBeCloseTo(mapX(0.3), 9);
  });

  it("a region stored with a negative width is the same rectangle", () => {
    const [flipped, plain] = [
      regionRect({ x: 0.5, y: 0.4, w: -0.2, h: -0.1 }, g),
      regionRect({ x: 0.3, y: 0.3, w: 0.2, h: 0.1 }, g),
    ];
    for (const key of ["x", "y", "w", "h"] as const) expect(flipped[key]).toBeCloseTo(plain[key], 9);
  });

  it("the anchor follows the pointer, or the region's centre, and is none without samples", () => {
    const region = { ...fixtureRegions.card, follow: false };
    const r = regionRect(region, g);
    expect(effectAnchor(region, g, track, 1)).toEqual({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
    const { mapX, mapY } = pictureMapper(g);
    expect(effectAnchor({ ...region, follow: true }, g, track, 1)).toEqual({
      x: mapX(track.x[60] / 1280),
      y: mapY(track.y[60] / 720),
    });
    expect(effectAnchor({ ...region, follow: true }, g, emptyPointerTrack, 1)).toBeNull();
  });

  it.each([
    ["tl", 10, 20],
    ["tr", 110, 20],
    ["bl", 10, 70],
    ["br", 110, 70],
    ["top", 60, 20],
    ["bottom", 60, 70],
    ["left", 10, 45],
    ["right", 110, 45],
    ["center", 60, 45],
    ["middle", 60, 45],
  ])("anchor %s", (anchor, x, y) => {
    expect(anchorPoint({ anchor } as never, { x: 10, y: 20, w: 100, h: 50 })).toEqual({ x, y });
  });

  it.each([
    ["inside: the centre", 30, 30, 50, 40],
    ["on the edge: itself", 0, 30, 0, 30],
    ["outside: clamped", 150, -20, 100, 0],
    ["beside: clamped", -5, 70, 0, 70],
  ])("nearest point, %s", (_, px, py, x, y) => {
    expect(nearestPointInRect(0, 0, 100, 80, px, py)).toEqual({ x, y });
  });

  it.each([
    ["circle", 100, 100, 100 * Math.PI],
    ["square", 100, 50, 300],
    ["pill", 100, 50, 300 - (4 - Math.PI) * 50],
    ["hex", 80, 60, 80 + 4 * Math.hypot(20, 30)],
  ])("perimeter of %s", (shape, w, h, want) => {
    expect(shapePerimeter(shape, w, h)).toBeCloseTo(want, 9);
  });
});

describe("countUpText", () => {
  it.each([
    ["$1,284.50k", 0.5, "$642.25k"],
    ["$1,284.50k", 1, "$1,284.50k"],
    ["87%", 0, "0%"],
    ["87%", 1, "87%"],
    ["-12", 0.5, "-6"],
    ["-12", 0, "0"],
    ["-0.5", 0.01, "0.0"],
    ["1,000,000", 0.5, "500,000"],
    ["1,000,000", 0.0005, "500"],
    ["1000000", 0.5, "500000"],
    ["users", 0.3, "users"],
    ["v-", 0.3, "v-"],
    ["", 0.5, ""],
    ["9".repeat(400), 0.5, "9".repeat(400)],
  ])("%j at %f", (text, f, want) => {
    expect(countUpText(text, f)).toBe(want);
  });
});

describe("sketchStroke", () => {
  const finite = (calls: { args: unknown[] }[]) =>
    calls.every((c) => c.args.every((a) => typeof a !== "number" || Number.isFinite(a)));

  it.each([
    ["a single point", [{ x: 5, y: 5 }]],
    ["a polyline of one point repeated", Array.from({ length: 21 }, () => ({ x: 5, y: 5 }))],
  ])("draws nothing for %s", (_, points) => {
    const r = recordingContext();
    sketchStroke(r.ctx, points, 6, "#ff0000", 5, 100, 2);
    expect(r.names()).not.toContain("stroke");
    r.expectRestored();
  });

  it("passes over repeated points and draws the rest, every number finite", () => {
    const r = recordingContext();
    const points = [
      { x: 0, y: 0 },
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 0 },
      { x: 100, y: 50 },
    ];
    sketchStroke(r.ctx, points, 6, "#ff0000", 5, 1000, 2);
    expect(r.names().filter((n) => n === "stroke").length).toBeGreaterThan(20);
    expect(finite(r.calls)).toBe(true);
    // The last point drawn lies near the polyline's end.
    const last = r.calls.filter((c) => c.name === "lineTo").at(-1)!.args as number[];
    expect(Math.hypot(last[0] - 100, last[1] - 50)).toBeLessThan(6 * 2);
    r.expectRestored();
  });
});

describe("soft shadow pictures", () => {
  const rect = (w: number, h: number) => ({ x: 100, y: 100, w, h });

  it("a still rectangle makes one picture; sizes within 16 pixels share it", () => {
    const { env, made } = testEnv();
    const ctx = recordingContext(640, 360).ctx;
    for (let i = 0; i < 30; i++) softShadow(ctx, env, rect(98 + (i % 4), 60), 8, 0.8, 300);
    expect(made).toHaveLength(1);
    softShadow(ctx, env, rect(0.5, 60), 8, 0.8, 300);
    softShadow(ctx, env, rect(100, 60), 8, 0.005, 300);
    expect(made).toHaveLength(1);
  });

  it("on whole pixels, rectangles of any size twice the blur's reach draw from one picture; off them, one per 16 pixels", () => {
    const { env, made } = testEnv();
    const ctx = recordingContext(1920, 1080).ctx;
    // m 300: a blur of 7 and a radius of 8 reach 30 pixels in from a side.
    for (let i = 0; i < 40; i++) softShadow(ctx, env, { x: 100.3 + i, y: 100, w: 60 + 13 * i, h: 60 + 7 * i }, 8, 0.8, 300);
    expect(made).toHaveLength(1);
    softShadow(ctx, env, { x: 100, y: 100, w: 59, h: 200 }, 8, 0.8, 300);
    expect(made).toHaveLength(2);
    ctx.translate(0.5, 0);
    for (let i = 0; i < 40; i++) softShadow(ctx, env, { x: 100, y: 100, w: 200 + i, h: 100 }, 8, 0.8, 300);
    // 200 … 239 round to 208, 224 and 240.
    expect(made).toHaveLength(5);
  });

  it("the nine slices tile the shadow's box on whole pixels, the rectangle rounded to them and dropped", () => {
    const { env } = testEnv();
    const r = recordingContext(1920, 1080);
    softShadow(r.ctx, env, { x: 100.3, y: 80.6, w: 250.4, h: 120.2 }, 8, 0.8, 300);
    const boxes = r.calls.filter((c) => c.name === "drawImage").map((c) => (c.args as number[]).slice(5));
    expect(boxes).toHaveLength(9);
    expect(boxes.flat().every(Number.isInteger)).toBe(true);
    // The rectangle rounds to 100 … 351 across and, dropped by 0.014 × 300, to 85 … 205 down; the
    // picture pads it by 2.5 blurs, 18 pixels.
    const [x0, y0] = [Math.min(...boxes.map((b) => b[0])), Math.min(...boxes.map((b) => b[1]))];
    const [x1, y1] = [Math.max(...boxes.map((b) => b[0] + b[2])), Math.max(...boxes.map((b) => b[1] + b[3]))];
    expect([x0, y0, x1, y1]).toEqual([100 - 18, 85 - 18, 351 + 18, 205 + 18]);
    expect(boxes.reduce((sum, [, , w, h]) => sum + w * h, 0)).toBe((x1 - x0) * (y1 - y0));
    r.expectRestored();
  });

  it("a rectangle growing to four times the canvas in 60 frames keeps the cache in its budget", () => {
    const { env } = testEnv();
    const [W, H] = [1920, 1080];
    const ctx = recordingContext(W, H).ctx;
    const cache = env.cache<ShadowPicture>(SHADOW_CACHE);
    let most = 0;
    for (let i = 0; i <= 60; i++) {
      const k = 0.2 + (3.8 * i) / 60;
      softShadow(ctx, env, { x: -W, y: -H, w: k * W, h: k * H }, 20, 1, 1080);
      const pixels = [...cache.values()].reduce((s, p) => s + p.canvas.width * p.canvas.height, 0);
      most = Math.max(most, pixels);
      expect(cache.size).toBeLessThanOrEqual(SHADOW_MAX_ENTRIES);
      // No bigger than the canvas, give or take the rounding up of the picture's padding.
      for (const p of cache.values()) expect([p.canvas.width <= W + 2, p.canvas.height <= H + 2]).toEqual([true, true]);
    }
    expect(most).toBeLessThanOrEqual(SHADOW_MAX_PIXELS);
    // The newest picture is kept: the shadow drawn last is drawn again without a new picture.
    const before = cache.size;
    softShadow(ctx, env, { x: -W, y: -H, w: 4 * W, h: 4 * H }, 20, 1, 1080);
    expect(cache.size).toBe(before);
  });

  it("a shadow in use survives 48 other sizes", () => {
    const { env, made } = testEnv();
    const ctx = recordingContext(640, 360).ctx;
    for (let i = 0; i < 60; i++) {
      softShadow(ctx, env, rect(64, 64), 8, 1, 300);
      softShadow(ctx, env, rect(64 + 16 * (i + 1), 32), 8, 1, 300);
    }
    expect(made).toHaveLength(61);
  });
});

describe("dimAround", () => {
  const { geometry: g } = effectFixture();

  it("cuts the region out of the quarter canvas in the card's own frame", () => {
    const { env, work } = testEnv();
    const r = recordingContext(640, 360);
    dimAround(r.ctx, env, g, { x: 200, y: 120, w: 120, h: 80 }, 0, 0.6, 0.5);
    r.expectRestored();
    const q = work.get("effects.dimAround")!;
    const [qw, qh] = [Math.round(528 / 4), Math.round(297 / 4)];
    // The hole's first corner: (R − card origin) scaled from the card to the quarter canvas.
    const start = q.calls.find((c) => c.name === "moveTo")!.args as number[];
    expect(start[0]).toBeCloseTo(((200 - 60) * qw) / 528, 9);
    expect(start[1]).toBeCloseTo(((120 - 40) * qh) / 297, 9);
    q.expectRestored();
    // On whole pixels only the band round the cut-out is stretched, through the same mapping,
    // into a canvas of its own laid at the band's corner.
    const [, , , , x0, y0] = r.calls.find((c) => c.name === "drawImage")!.args.slice(1) as number[];
    const band = work.get("effects.dimAround.band")!;
    const [sx, sy, sw, sh, bx, by, dw, dh] = band.calls.find((c) => c.name === "drawImage")!.args.slice(1) as number[];
    const [dx, dy] = [bx + x0, by + y0];
    expect([sx, sy, sw, sh]).toEqual([
      expect.closeTo(((dx - 60) * qw) / 528, 9),
      expect.closeTo(((dy - 40) * qh) / 297, 9),
      expect.closeTo((dw * qw) / 528, 9),
      expect.closeTo((dh * qh) / 297, 9),
    ]);
    expect([dx, dy, dw, dh].every(Number.isInteger)).toBe(true);
    expect(dx).toBeLessThan(200);
    expect(dx + dw).toBeGreaterThan(320);
  });

  it("under a fractional transform stretches the whole quarter canvas over the card", () => {
    const { env } = testEnv();
    const r = recordingContext(640, 360);
    r.ctx.translate(0.5, 0);
    dimAround(r.ctx, env, g, { x: 200, y: 120, w: 120, h: 80 }, 0, 0.6, 0.5);
    const [qw, qh] = [Math.round(528 / 4), Math.round(297 / 4)];
    expect(r.calls.find((c) => c.name === "drawImage")!.args.slice(1)).toEqual([0, 0, qw, qh, 60, 40, 528, 297]);
  });

  it("does nothing at amount 0.005 or less", () => {
    const { env, work } = testEnv();
    const r = recordingContext(640, 360);
    dimAround(r.ctx, env, g, { x: 200, y: 120, w: 120, h: 80 }, 4, 0.005, 0.5);
    expect([r.calls, work.size]).toEqual([[], 0]);
  });
});

describe("leaderPath", () => {
  const S = { x: 0, y: 0 };
  const A = { x: 100, y: 50 };
  it.each([
    ["straight", 0.5, [[50, 25]], false],
    ["straight", 1, [[100, 50]], true],
    // 150 pixels in all: half of it stays on the horizontal leg.
    ["elbow", 0.5, [[75, 0]], false],
    [
      "elbow",
      0.8,
      [
        [100, 0],
        [100, 20],
      ],
      false,
    ],
    [
      "elbow",
      1,
      [
        [100, 0],
        [100, 50],
      ],
      true,
    ],
  ])("%s at %f", (leader, q, points, done) => {
    const r = recordingContext();
    expect(leaderPath(r.ctx, leader, S, A, q)).toBe(done);
    const drawn = r.calls
      .filter((c) => c.name === "lineTo")
      .map((c) => (c.args as number[]).map((v) => Math.round(v * 1e6) / 1e6));
    expect(drawn).toEqual(points);
  });

  it("a curve is 24 segments, drawn to round(24 q), ending on its target", () => {
    const lines = (q: number) => {
      const r = recordingContext();
      const done = leaderPath(r.ctx, "curve", S, A, q);
      return { done, points: r.calls.filter((c) => c.name === "lineTo").map((c) => c.args as number[]) };
    };
    expect(lines(0.5).points).toHaveLength(12);
    const full = lines(1);
    expect(full.done).toBe(true);
    expect(full.points).toHaveLength(24);
    expect(full.points[23]).toEqual([expect.closeTo(100, 9), expect.closeTo(50, 9)]);
    // Bowed off the chord towards its left.
    expect(full.points[11][1]).toBeLessThan(full.points[11][0] / 2);
  });
});
