import { describe, expect, it } from "vitest";
import { webcamShapeKeys } from "../../../model/webcamLooks";
import { defaultStyle } from "../../../model/style";
import { defaultWebcamStyle, webcamBorderStyles, type WebcamStyle } from "../../../model/webcamStyle";
import { drawRecorded, recordingContext, type Call } from "../../../testing/recordingContext";
import { testEnv } from "../../../testing/renderEnv";
import type { Ctx2D, PictureSource, WebcamFrame } from "../../types";
import { bubbleBehaviour } from "./behaviour";
import { drawBubble, drawCardCamera, drawFullFrameCamera, drawMorphingCamera, drawScreenBehind, drawSplitPane } from "./cameras";
import { drawWebcamShadow } from "./decor";
import { emptyWebcamState } from "./state";
import { emptyPointerTrack } from "../../camera/pointer";

const look = (patch: Partial<WebcamStyle> = {}): WebcamStyle => ({ ...defaultWebcamStyle(), ...patch });
const feed = { name: "feed" } as unknown as CanvasImageSource;
const webcam: WebcamFrame = { source: feed, width: 1280, height: 720 };
const picture: PictureSource = { source: { name: "picture" } as unknown as CanvasImageSource, width: 1600, height: 900 };
const everything = look({
  backdrop: "glow",
  label: "Mira",
  rotate: -6,
  vignette: 0.3,
  grayscale: 1,
  soften: 0.4,
  screenDim: 0.4,
  screenBlur: 0.5,
});

type Drawer = (ctx: Ctx2D, style: WebcamStyle) => void;

function drawers(): [string, Drawer][] {
  const { env } = testEnv();
  const rect = { x: 100, y: 80, w: 300, h: 200 };
  return [
    ["bubble", (ctx, s) => void drawBubble(ctx, 0, 0, 1600, 900, webcam, s, null, env)],
    [
      "bubble with behaviour",
      (ctx, s) => {
        const b = bubbleBehaviour(
          { ...s, motion: "float" },
          1,
          emptyPointerTrack,
          { sx: 0, sy: 0, sw: 1, sh: 1 },
          1600,
          900,
          1,
          emptyWebcamState(),
        );
        drawBubble(ctx, 0, 0, 1600, 900, webcam, s, b, env);
      },
    ],
    [
      "screen behind",
      (ctx, s) => drawScreenBehind(ctx, s, picture, { sx: 100, sy: 50, sw: 800, sh: 450 }, 0, 0, 0, 0, 1600, 900, 24),
    ],
    ["split pane", (ctx, s) => drawSplitPane(ctx, rect, webcam, { ...s, mode: "split" }, 24, 0.6, true, env)],
    ["card camera", (ctx, s) => drawCardCamera(ctx, rect, webcam, { ...s, mode: "full" }, 24)],
    [
      "morphing camera",
      (ctx, s) => drawMorphingCamera(ctx, rect, webcam, s, { shape: "circle", corner: 0 }, { shape: "hex", corner: 0 }, 0.4, env),
    ],
    ["full-frame camera", (ctx, s) => drawFullFrameCamera(ctx, 1920, 1080, webcam, defaultStyle(), { ...s, mode: "full" })],
  ];
}

describe("every webcam drawer", () => {
  const styles: [string, WebcamStyle][] = [
    ["every feature on", everything],
    ...webcamBorderStyles.map((borderStyle): [string, WebcamStyle] => [`${borderStyle} border`, { ...everything, borderStyle }]),
    ["plate backdrop", { ...everything, backdrop: "plate" }],
    ["ring backdrop", { ...everything, backdrop: "ring" }],
    ["nothing on", look({ border: false, shadow: false, mirror: false })],
  ];
  for (const [name, draw] of drawers())
    it.each(styles)(`${name} leaves the context as it found it: %s`, (_s, style) => {
      expect(() => drawRecorded((ctx) => draw(ctx, style))).not.toThrow();
    });

  // A stored width is bounded below only: the outline it insets by can swallow the whole shape.
  for (const [name, draw] of drawers())
    it(`${name} with borderWidth 40 draws every shape and border style without throwing`, () => {
      for (const shape of webcamShapeKeys)
        for (const borderStyle of webcamBorderStyles)
          for (const backdrop of ["ring", "plate", "glow"])
            expect(() =>
              drawRecorded((ctx) => draw(ctx, { ...everything, shape, borderStyle, backdrop, borderWidth: 40 })),
            ).not.toThrow();
    });
});

const index = (calls: Call[], pick: (c: Call) => boolean): number => calls.findIndex(pick);

describe("the bubble", () => {
  it("draws backdrop, shadow, feed, border and tag in that order, and answers its unrotated rect", () => {
    const { env, made } = testEnv();
    let rect;
    const calls = drawRecorded((ctx) => {
      rect = drawBubble(ctx, 0, 0, 1000, 500, webcam, { ...everything, vignette: 0 }, null, env);
    });
    const mask = made[0].ctx.canvas;
    const order = [
      index(calls, (c) => c.name === "createRadialGradient"),
      index(calls, (c) => c.name === "drawImage" && c.args[0] === mask),
      index(calls, (c) => c.name === "drawImage" && c.args[0] === feed),
      index(calls, (c) => c.name === "stroke"),
      index(calls, (c) => c.name === "fillText"),
    ];
    expect(order.every((i) => i >= 0)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
    expect(rect).toEqual({ x: 872.5, y: 372.5, w: 110, h: 110 });
  });

  it("a breathing or floating bubble blurs its shadow once in 60 frames", () => {
    for (const motion of ["breathe", "float"] as const) {
      const { env, made } = testEnv();
      const { ctx } = recordingContext();
      for (let f = 0; f < 60; f++) {
        const t = f / 30;
        const b = bubbleBehaviour(
          look({ motion }),
          t,
          emptyPointerTrack,
          { sx: 0, sy: 0, sw: 1, sh: 1 },
          1600,
          900,
          1,
          emptyWebcamState(),
        );
        drawBubble(ctx, 0, 0, 1600, 900, webcam, look({ motion }), b, env);
      }
      expect(made).toHaveLength(1);
    }
  });

  it("opacity, the behaviour's alpha and the tilt apply to the whole bubble", () => {
    const { env } = testEnv();
    const { ctx, calls } = recordingContext();
    const alphas: number[] = [];
    const spy = new Proxy(ctx, {
      get: (target, key) =>
        key === "drawImage"
          ? (...args: unknown[]) => (alphas.push(target.globalAlpha), (target.drawImage as (...a: unknown[]) => void)(...args))
          : Reflect.get(target, key),
    });
    drawBubble(
      spy,
      0,
      0,
      1000,
      500,
      webcam,
      look({ opacity: 0.5, rotate: 90 }),
      { ox: 0, oy: 0, alpha: 0.5, scale: 1, rot: 0 },
      env,
    );
    // The shadow mask at 0.8 × 0.6 of the bubble's alpha, then the feed at the bubble's alpha.
    expect(alphas).toEqual([0.25 * 0.48, 0.25]);
    expect(calls.find((c) => c.name === "rotate")?.args).toEqual([Math.PI / 2]);
  });
});

describe("shadow masks", () => {
  const shadowOf = (env: ReturnType<typeof testEnv>["env"], w: number, h: number, radius: number | null = null) =>
    drawRecorded((ctx) => drawWebcamShadow(ctx, look(), { x: 0, y: 0, w, h }, radius, env));

  it("sizes within one 8-pixel step share a mask; another radius or size makes a new one", () => {
    const { env, made } = testEnv();
    shadowOf(env, 100, 100);
    shadowOf(env, 102, 102);
    expect(made).toHaveLength(1);
    shadowOf(env, 100, 100, 12);
    shadowOf(env, 140, 100);
    expect(made).toHaveLength(3);
  });

  it("radii that round alike share a mask drawn at the rounded radius", () => {
    const { env, made } = testEnv();
    shadowOf(env, 100, 100, 12.2);
    shadowOf(env, 100, 100, 11.8);
    expect(made).toHaveLength(1);
    expect(new Set(made[0].calls.filter((c) => c.name === "arcTo").map((c) => c.args[4]))).toEqual(new Set([12]));
  });

  it("the mask is drawn stretched to the rect, dropped by the lift", () => {
    const { env } = testEnv();
    const draw = shadowOf(env, 100, 100).find((c) => c.name === "drawImage");
    // Mask 104 px with a 25 px margin (blur 10), scaled by 100 / 104.
    const s = 100 / 104;
    expect(draw?.args.slice(1)).toEqual([-25 * s, -25 * s + 100 * (0.01 + 0.4 * 0.12), 154 * s, 154 * s]);
  });

  it("holds at most 48 masks and is emptied when full", () => {
    const { env } = testEnv();
    for (let i = 0; i < 50; i++) shadowOf(env, 40 + 8 * i, 40);
    expect(env.cache("webcam-shadow").size).toBe(2);
  });

  it("without a canvas there is no shadow, and the rest of the bubble still draws", () => {
    const { env } = testEnv(undefined, { noCanvas: true });
    const calls = drawRecorded((ctx) => void drawBubble(ctx, 0, 0, 1000, 500, webcam, look(), null, env));
    expect(calls.filter((c) => c.name === "drawImage").map((c) => c.args[0])).toEqual([feed]);
  });
});

describe("panes, cards and the morph", () => {
  it.each<[string, Partial<WebcamStyle>, number, boolean, number | null]>([
    ["its own shadow", { shadow: true, shadowStrength: 0.5 }, 0, true, 0.4],
    ["the card's, lighter, when it has none", { shadow: false }, 0.5, true, 0.8 * 0.3],
    ["none without a background", { shadow: true }, 0.6, false, null],
    ["none when neither casts one", { shadow: false }, 0, true, null],
  ])("a split pane's shadow: %s", (_name, patch, styleShadow, background, alpha) => {
    const { env } = testEnv();
    const { ctx } = recordingContext();
    const alphas: number[] = [];
    const spy = new Proxy(ctx, {
      get: (target, key) =>
        key === "drawImage"
          ? (...args: unknown[]) => (
              args[0] !== feed && alphas.push(target.globalAlpha),
              (target.drawImage as (...a: unknown[]) => void)(...args)
            )
          : Reflect.get(target, key),
    });
    drawSplitPane(
      spy,
      { x: 0, y: 0, w: 300, h: 400 },
      webcam,
      look({ mode: "split", ...patch }),
      20,
      styleShadow,
      background,
      env,
    );
    expect(alphas).toEqual(alpha === null ? [] : [expect.closeTo(alpha, 9)]);
  });

  it.each<[string, (ctx: Ctx2D) => void]>([
    ["split pane", (ctx) => drawSplitPane(ctx, { x: 0, y: 0, w: 3.9, h: 100 }, webcam, look(), 20, 0.6, true, testEnv().env)],
    ["card camera", (ctx) => drawCardCamera(ctx, { x: 0, y: 0, w: 100, h: 3 }, webcam, look(), 20)],
    [
      "morphing camera",
      (ctx) =>
        drawMorphingCamera(
          ctx,
          { x: 0, y: 0, w: 2, h: 2 },
          webcam,
          look(),
          { shape: "circle", corner: 0 },
          { shape: "hex", corner: 0 },
          0.5,
          testEnv().env,
        ),
    ],
  ])("a %s under 4 × 4 pixels draws nothing", (_name, draw) => {
    expect(drawRecorded(draw)).toEqual([]);
  });

  it("the morph's shadow ends before its feed and border are drawn", () => {
    const { ctx } = recordingContext();
    const shadowAt: Record<string, number[]> = { fill: [], drawImage: [], stroke: [] };
    const spy = new Proxy(ctx, {
      get: (target, key) =>
        typeof key === "string" && key in shadowAt
          ? (...args: unknown[]) => (
              shadowAt[key].push(target.shadowBlur),
              (Reflect.get(target, key) as (...a: unknown[]) => void)(...args)
            )
          : Reflect.get(target, key),
    });
    drawMorphingCamera(
      spy,
      { x: 0, y: 0, w: 200, h: 100 },
      webcam,
      look(),
      { shape: "circle", corner: 0 },
      { shape: "pill", corner: 0 },
      0.5,
      testEnv().env,
    );
    expect(shadowAt.fill).toEqual([18, 0]);
    expect(shadowAt.drawImage).toEqual([0]);
    expect(shadowAt.stroke).toEqual([0]);
  });
});

describe("the screen behind a bubble", () => {
  it("does nothing when neither dims nor blurs", () => {
    expect(
      drawRecorded((ctx) =>
        drawScreenBehind(ctx, look(), picture, { sx: 0, sy: 0, sw: 1600, sh: 900 }, 0, 0, 0, 0, 800, 450, 16),
      ),
    ).toEqual([]);
  });

  it("clips to the card, then blurs the zoomed view with a source margin, then darkens", () => {
    const calls = drawRecorded((ctx) =>
      drawScreenBehind(
        ctx,
        look({ screenBlur: 0.5, screenDim: 0.3 }),
        { ...picture, srcX: 40, srcY: 30 },
        { sx: 400, sy: 225, sw: 800, sh: 450 },
        40,
        30,
        10,
        20,
        800,
        450,
        16,
      ),
    );
    const names = calls.map((c) => c.name);
    expect(names.indexOf("clip")).toBeLessThan(names.indexOf("drawImage"));
    // g = 0.5 × 0.04 × 450 = 9, margin 20 canvas pixels = 20 source pixels at this zoom.
    expect(calls.find((c) => c.name === "filter=")?.args).toEqual(["blur(9.0px)"]);
    expect(calls.find((c) => c.name === "drawImage")?.args.slice(1)).toEqual([420, 235, 840, 490, -10, 0, 840, 490]);
    expect(calls.find((c) => c.name === "fillStyle=")?.args).toEqual(["rgba(0,0,0,0.300)"]);
    expect(calls.find((c) => c.name === "fillRect")?.args).toEqual([10, 20, 800, 450]);
  });

  it("never reads the source frame beyond the picture, which holds what the crop cut away", () => {
    // The picture is (40, 30, 1600, 900) of a larger frame; unzoomed, the margin lies outside it.
    const calls = drawRecorded((ctx) =>
      drawScreenBehind(
        ctx,
        look({ screenBlur: 0.5 }),
        { ...picture, srcX: 40, srcY: 30 },
        { sx: 0, sy: 0, sw: 1600, sh: 900 },
        40,
        30,
        10,
        20,
        800,
        450,
        16,
      ),
    );
    expect(calls.find((c) => c.name === "drawImage")?.args.slice(1)).toEqual([40, 30, 1600, 900, 10, 20, 800, 450]);
  });
});
