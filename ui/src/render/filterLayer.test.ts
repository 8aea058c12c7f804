import { describe, expect, it } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { testEnv } from "../testing/renderEnv";
import type { RenderEnv } from "./env";
import { drawBlurred, keptSlot, shadowPainter } from "./filterLayer";
import { fillGlowText, type ShadowPainter } from "./text/glow";
import type { Ctx2D } from "./types";

describe("fillGlowText with a shadow painter", () => {
  // A painter that takes every shadow and logs where its paint lands among the draws.
  const logging = () => {
    const log: string[] = [];
    const painter: ShadowPainter = (_ctx, shadow, shape) => {
      const shapeLog: string[] = [];
      shape(new Proxy({} as CanvasRenderingContext2D, { get: (_t, k) => () => shapeLog.push(String(k)), set: () => true }));
      log.push(`build ${shadow.color} blur ${shadow.blur} dy ${shadow.offsetY} from ${shapeLog.join(",")}`);
      return () => log.push(`paint ${shadow.color}`);
    };
    return { log, painter };
  };

  it.each([
    [
      "glow and a drop shadow under the fill",
      0,
      [
        "build rgba(255,0,0,0.9) blur 95 dy 0 from fillText",
        "paint rgba(255,0,0,0.9)",
        "fillText",
        "paint rgba(255,0,0,0.9)",
        "fillText",
        "build rgba(0,0,0,0.7) blur 35 dy 6 from fillText",
        "paint rgba(0,0,0,0.7)",
        "fillText",
      ],
    ],
    [
      "the drop shadow under the outline",
      1,
      [
        "build rgba(255,0,0,0.9) blur 95 dy 0 from fillText",
        "paint rgba(255,0,0,0.9)",
        "fillText",
        "paint rgba(255,0,0,0.9)",
        "fillText",
        "build rgba(0,0,0,0.7) blur 35 dy 6 from strokeText",
        "paint rgba(0,0,0,0.7)",
        "strokeText",
        "fillText",
      ],
    ],
  ])("paints %s in the canvas's order, with no canvas shadow", (_name, outline, want) => {
    const { log, painter } = logging();
    const rec = recordingContext();
    const ctx = new Proxy(rec.ctx, {
      get: (t, k) =>
        k === "fillText" || k === "strokeText"
          ? (...a: unknown[]) => (log.push(String(k)), (Reflect.get(t, k) as (...args: unknown[]) => void)(...a))
          : Reflect.get(t, k),
      set: (t, k, v) => Reflect.set(t, k, v),
    });
    fillGlowText(ctx, "Hi", 0, 0, "#ffffff", outline, "#000000", 1, 100, "#000000", 1, "#ff0000", painter);
    expect(log).toEqual(want);
    const shadows = rec.calls.filter((c) => c.name === "shadowColor=").map((c) => c.args[0]);
    expect(shadows.every((c) => c === "transparent")).toBe(true);
  });

  it("leaves the shadow to the canvas when the painter declines", () => {
    const rec = recordingContext();
    fillGlowText(rec.ctx, "Hi", 0, 0, "#ffffff", 0, "#000000", 1, 100, "#000000", 0, "#ff0000", () => null);
    expect(rec.calls.filter((c) => c.name === "shadowColor=").map((c) => c.args[0])).toEqual(["rgba(0,0,0,0.7)", "transparent"]);
  });
});

describe("shadowPainter", () => {
  const shape = (c: Ctx2D) => c.fillText("x", 0, 0);
  const spec = (blur: number) => ({ blur, color: "rgba(0,0,0,0.5)", offsetX: 0, offsetY: 12 });

  it("leaves small shadows to the canvas", () => {
    const { env, work } = testEnv();
    const ctx = recordingContext().ctx;
    expect(shadowPainter(env)(ctx, spec(20), shape, () => ({ x: 0, y: 0, w: 100, h: 40 }))).toBeNull();
    expect(work.size).toBe(0);
  });

  it("draws a wide shadow small, blurs it once, tints it and lays it down moved by its offset", () => {
    const { env, work } = testEnv();
    const main = recordingContext();
    main.ctx.translate(300, 200);
    const paint = shadowPainter(env)(main.ctx, spec(80), shape, () => ({ x: 0, y: -100, w: 1200, h: 200 }))!;
    expect(paint).not.toBeNull();
    paint();
    paint();
    main.ctx.translate(-300, -200);
    main.expectRestored();
    for (const r of work.values()) r.expectRestored();
    const names = [...work.keys()];
    expect(names.every((n) => /^shadow-layer(-blurred)?:\d+x\d+(#\d)?$/.test(n))).toBe(true);
    const calls = [...work.values()].flatMap((r) => r.calls);
    // Radius 40 drawn at 6/40 of full size: blurred by 6 px there.
    expect(calls.filter((c) => c.name === "filter=" && c.args[0] !== "none").map((c) => c.args[0])).toEqual(["blur(6.0px)"]);
    expect(calls.filter((c) => c.name === "fillText")).toHaveLength(1);
    expect(calls.some((c) => c.name === "globalCompositeOperation=" && c.args[0] === "source-in")).toBe(true);
    const laid = main.calls.filter((c) => c.name === "drawImage").map((c) => c.args.slice(5) as number[]);
    expect(laid).toHaveLength(2);
    // The box: the bounds moved to (300, 100), grown by three radii and two pixels, then offset by 12.
    expect(laid[0]).toEqual([300 - 122, 100 - 122 + 12, 1200 + 244, 200 + 244]);
  });

  it("a shadow wholly off the canvas paints nothing", () => {
    const { env } = testEnv();
    const main = recordingContext(640, 360);
    const paint = shadowPainter(env)(main.ctx, spec(80), shape, () => ({ x: 5000, y: 0, w: 1200, h: 200 }))!;
    paint();
    expect(main.calls.filter((c) => c.name === "drawImage")).toHaveLength(0);
  });
});

describe("drawBlurred", () => {
  it("draws unblurred straight onto the context when the radius is not positive", () => {
    const { env, work } = testEnv();
    const main = recordingContext();
    for (const radiusPx of [0, -3, Number.NaN])
      drawBlurred(main.ctx, env, {
        radiusPx,
        bounds: { x: 0, y: 0, w: 10, h: 10 },
        shadowPx: 0,
        draw: (c) => c.fillRect(0, 0, 1, 1),
      });
    expect(main.calls.filter((c) => c.name === "fillRect")).toHaveLength(3);
    expect(work.size).toBe(0);
  });
});

describe("keptSlot", () => {
  const POOL = "test-pool";
  const keep = (env: RenderEnv, key: string, family = key, w = 300, h = 100, maxPixels = 1e6) => {
    let drawn = 0;
    const slot = keptSlot(env, POOL, key, family, w, h, maxPixels, () => drawn++);
    return { slot, drawn };
  };

  it("draws a key once and hands back its canvas after, cleared before the drawing", () => {
    const { env, work } = testEnv();
    const first = keep(env, "a");
    const again = keep(env, "a");
    expect([first.drawn, again.drawn]).toEqual([1, 0]);
    expect(again.slot!.canvas).toBe(first.slot!.canvas);
    expect(work.size).toBe(1);
    const [rec] = [...work.values()];
    expect(rec.calls.filter((c) => c.name === "clearRect").map((c) => c.args)).toEqual([[0, 0, 300, 100]]);
    rec.expectRestored();
  });

  // Each case fills the pool, then asks for one more drawing of 300 × 100 (a canvas of 512 × 128).
  it.each([
    ["the canvas of its family's oldest once the family holds two", ["x1", "x2"], "x", 1e6, 257 - 256, "slot of x1"],
    ["the canvas of one not asked for in 256 lookups", ["a"], "new", 1e6, 257, "slot of a"],
    ["a new canvas while the pool holds less than its budget", ["a"], "new", 1e6, 1, "a new slot"],
    ["the least recently used once the budget is spent", ["a", "b"], "new", 2 * 512 * 128, 1, "slot of a"],
  ] as const)("a new drawing takes %s", (_name, held, family, maxPixels, lookups, want) => {
    const { env, work } = testEnv();
    const slots = new Map<string, unknown>();
    for (const key of held) slots.set(key, keep(env, key, key.startsWith("x") ? "x" : key, 300, 100, maxPixels).slot!.canvas);
    // Other drawings asked for meanwhile, too small for the canvas a new one would be given.
    for (let i = 1; i < lookups; i++) keep(env, "other", "other", 40, 40, maxPixels);
    const before = work.size;
    const got = keep(env, "new", family, 300, 100, maxPixels);
    expect(got.drawn).toBe(1);
    if (want === "a new slot") expect(work.size).toBe(before + 1);
    else {
      expect(got.slot!.canvas).toBe(slots.get(want.slice(8)));
      // The drawing it held is gone: asking for it draws it again.
      expect(keep(env, want.slice(8), want.slice(8).startsWith("x") ? "x" : want.slice(8), 300, 100, maxPixels).drawn).toBe(1);
    }
  });

  it("grows the least recently used canvas when the budget is spent and no free one fits", () => {
    const { env } = testEnv();
    const a = keep(env, "a", "a", 300, 100, 512 * 128).slot!;
    const b = keep(env, "b", "b", 600, 100, 512 * 128);
    expect(b.drawn).toBe(1);
    expect(b.slot!.canvas).toBe(a.canvas);
    expect(b.slot!.canvas.width).toBeGreaterThanOrEqual(600);
  });

  it("answers null when the budget cannot hold one canvas of the size asked for", () => {
    const { env } = testEnv();
    expect(keep(env, "a", "a", 300, 100, 100).slot).toBeNull();
  });
});

describe("shadowPainter with a key", () => {
  const spec = (blur: number) => ({ blur, color: "rgba(0,0,0,0.5)", offsetX: 0, offsetY: 12 });
  const bounds = () => ({ x: 0, y: -100, w: 1200, h: 200 });
  let shapes = 0;
  const shape = (c: Ctx2D) => (shapes++, c.fillText("x", 0, 0));

  /** Paints the kept shadow under the transform `at` and answers the lay-down's drawImage call. */
  function paint(env: RenderEnv, at: (c: Ctx2D) => void, blur = 80) {
    const main = recordingContext();
    main.ctx.save();
    at(main.ctx);
    shadowPainter(env)(main.ctx, spec(blur), shape, bounds, "x at 0 0")!();
    main.ctx.restore();
    main.expectRestored();
    const laid = main.calls.filter((c) => c.name === "drawImage");
    expect(laid).toHaveLength(1);
    const smoothing = main.calls.filter((c) => c.name === "imageSmoothingEnabled=").map((c) => c.args[0]);
    return { args: laid[0].args, smoothing, transform: main.calls.filter((c) => c.name === "setTransform").at(-1)!.args };
  }

  it.each([
    ["moved", false, (c: Ctx2D) => c.translate(500, 300)],
    ["scaled within the quarter octave", false, (c: Ctx2D) => (c.translate(500, 300), c.scale(1.08, 1.08))],
    ["turned", false, (c: Ctx2D) => (c.translate(500, 300), c.rotate(0.3))],
    ["scaled a step away", true, (c: Ctx2D) => c.scale(1.25, 1.25)],
  ] as const)(
    "a shape %s lays the shadow kept from the first frame down under the transform (drawn again: %s)",
    (_name, redrawn, at) => {
      const { env } = testEnv();
      shapes = 0;
      const first = paint(env, (c) => c.translate(300, 200));
      expect(shapes).toBe(1);
      const later = paint(env, at);
      expect(shapes).toBe(redrawn ? 2 : 1);
      if (!redrawn) expect(later.args.slice(0, 9)).toEqual(first.args.slice(0, 9));
      // The kept shadow's pixels land where the transform puts them, moved by the offset.
      const m = recordingContext().ctx;
      at(m);
      const t = m.getTransform();
      const [a, b, , , e, f] = later.transform as number[];
      expect(e).toBeCloseTo(t.e, 6);
      expect(f).toBeCloseTo(t.f + 12, 6);
      expect(Math.hypot(a, b)).toBeCloseTo(Math.hypot(t.a, t.b) / (redrawn ? 2 ** 0.25 : 1), 6);
    },
  );

  it("lays a wide kept shadow without resampling filters and a narrower one with them", () => {
    const { env } = testEnv();
    expect(paint(env, (c) => c.translate(300, 200), 80).smoothing).toEqual([false]);
    expect(paint(env, (c) => c.translate(300, 200), 20).smoothing).toEqual([true]);
  });

  it("blurs the shape small once and keeps it at full size, tinted", () => {
    const { env, work } = testEnv();
    paint(env, (c) => c.translate(300, 200));
    const calls = [...work.values()].flatMap((r) => (r.expectRestored(), r.calls));
    expect(calls.filter((c) => c.name === "filter=" && c.args[0] !== "none").map((c) => c.args[0])).toEqual(["blur(6.0px)"]);
    expect(calls.some((c) => c.name === "globalCompositeOperation=" && c.args[0] === "source-in")).toBe(true);
    // The kept canvas: the box grown by three radii and two pixels (1444 × 444), at full size.
    const kept = [...work.keys()].filter((n) => n.startsWith("filter-layer-kept-shadows:"));
    expect(kept).toEqual(["filter-layer-kept-shadows:0"]);
    const { width, height } = work.get(kept[0])!.ctx.canvas;
    expect([width, height]).toEqual([1536, 512]);
  });
});

describe("drawBlurred in turn", () => {
  it("lays layers of one size from canvases taking turns, so one already laid is never drawn over", () => {
    const { env, work } = testEnv();
    const main = recordingContext();
    const job = {
      radiusPx: 4,
      bounds: { x: 10, y: 10, w: 200, h: 50 },
      shadowPx: 0,
      draw: (c: Ctx2D) => c.fillRect(10, 10, 200, 50),
    };
    for (let i = 0; i < 5; i++) drawBlurred(main.ctx, env, job);
    const laid = main.calls.filter((c) => c.name === "drawImage").map((c) => c.args[0]);
    const canvases = [...work].filter(([name]) => name.startsWith("filter-layer-blurred:")).map(([, r]) => r.ctx.canvas);
    expect(canvases).toHaveLength(4);
    expect(laid).toEqual([0, 1, 2, 3, 0].map((k) => canvases[k]));
  });
});

describe("drawBlurred about its bounds", () => {
  const job = (radiusPx: number, draw: (c: Ctx2D) => void) => ({
    radiusPx,
    bounds: { x: 100, y: 100, w: 400, h: 50 },
    shadowPx: 120,
    smoothPx: 40,
    draw,
  });

  it("blurs only the bounds and the blur's reach about them when the shadows are three times softer", () => {
    const { env, work } = testEnv();
    const main = recordingContext();
    let passes = 0;
    drawBlurred(
      main.ctx,
      env,
      job(10, (c) => (passes++, c.fillRect(0, 0, 1, 1))),
    );
    main.expectRestored();
    // Once outside the reach on the frame, once on the layer.
    expect(passes).toBe(2);
    expect(main.calls.filter((c) => c.name === "fillRect")).toHaveLength(1);
    expect(main.calls.filter((c) => c.name === "clip").map((c) => c.args)).toEqual([["evenodd"], []]);
    // The layer covers the bounds grown by twice the reach of the blur (3 r + 2), not the shadows'.
    const laid = main.calls.filter((c) => c.name === "drawImage").map((c) => c.args.slice(5) as number[]);
    expect(laid).toEqual([[100 - 64, 100 - 64, 400 + 128, 50 + 128]]);
    expect([...work.keys()].every((n) => n.startsWith("filter-layer"))).toBe(true);
  });

  it("blurs the shadows' reach too when the blur is wider than a third of their softness", () => {
    const { env } = testEnv();
    const main = recordingContext();
    let passes = 0;
    drawBlurred(
      main.ctx,
      env,
      job(14, () => passes++),
    );
    expect(passes).toBe(1);
    const laid = main.calls.filter((c) => c.name === "drawImage").map((c) => c.args.slice(5) as number[]);
    expect(laid).toEqual([[100 - 164, 100 - 164, 400 + 328, 50 + 328]]);
  });
});
