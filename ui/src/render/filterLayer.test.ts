import { describe, expect, it } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { testEnv } from "../testing/renderEnv";
import { drawBlurred, shadowPainter } from "./filterLayer";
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
    expect(names.every((n) => /^shadow-layer(-blurred)?:\d+x\d+$/.test(n))).toBe(true);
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
