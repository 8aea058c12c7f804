import { beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeBlurRegion, type BlurRegion } from "../model/elements/blur";
import { normalizeCamera3DBlock, type Camera3DBlock } from "../model/elements/camera3d";
import { normalizeEffect, type Effect } from "../model/elements/effect";
import { normalizePopOut, type PopOut } from "../model/elements/popOut";
import { sectionDefaults, type Section } from "../model/elements/section";
import { textOverlayDefaults, type TextOverlay } from "../model/elements/textOverlay";
import { normalizeWebcamSegment, type WebcamSegment } from "../model/elements/webcamSegment";
import type { ZoomBlock } from "../model/elements/zoom";
import { defaultStyle, type ProjectStyle } from "../model/style";
import { defaultWebcamStyle, type WebcamStyle } from "../model/webcamStyle";
import { recordingContext, type RecordingContext } from "../testing/recordingContext";
import { loggingEnv, testEnv, type TestEnvOptions } from "../testing/renderEnv";
import { blurFade, blursInForce, drawBlurRegion } from "./composeBlur";
import { composeFrame } from "./compose";
import type { RenderEnv } from "./env";
import { framePlan } from "./plan";
import { newFrameLayout, type FrameInput, type FrameLayout, type PointerKey, type PointerTrack } from "./types";

// Every drawer the compositor calls logs its name (not the drawers they call in turn), so a
// frame's layer order can be read off.
// What the compositor draws itself is seen on the canvases, outside any drawer's own call.
const { log, logged, inDrawer } = vi.hoisted(() => {
  const log: string[] = [];
  let depth = 0;
  const logged = <M extends Record<string, unknown>>(module: M, names: readonly (keyof M & string)[]): M => {
    const out: Record<string, unknown> = { ...module };
    for (const name of names) {
      const real = module[name] as (...args: unknown[]) => unknown;
      out[name] = (...args: unknown[]) => {
        if (depth === 0) log.push(name);
        depth++;
        try {
          return real(...args);
        } finally {
          depth--;
        }
      };
    }
    return out as M;
  };
  return { log, logged, inDrawer: () => depth > 0 };
});
vi.mock("./drawers/background", async (real) =>
  logged(await real<typeof import("./drawers/background")>(), ["drawBackground", "drawVideoBackdrop"]),
);
vi.mock("./drawers/frame", async (real) =>
  logged(await real<typeof import("./drawers/frame")>(), ["drawFrameBacking", "drawWindowFrame"]),
);
vi.mock("./drawers/cursor", async (real) => logged(await real<typeof import("./drawers/cursor")>(), ["drawCursor"]));
vi.mock("./drawers/cursorFx", async (real) =>
  logged(await real<typeof import("./drawers/cursorFx")>(), ["drawUnderPointerEffects", "drawEchoes", "drawClickEffects"]),
);
vi.mock("./drawers/keystrokes", async (real) => logged(await real<typeof import("./drawers/keystrokes")>(), ["drawKeystrokes"]));
vi.mock("./drawers/webcam", async (real) =>
  logged(await real<typeof import("./drawers/webcam")>(), [
    "drawBubble",
    "drawScreenBehind",
    "drawSplitPane",
    "drawCardCamera",
    "drawMorphingCamera",
    "drawFullFrameCamera",
  ]),
);
vi.mock("./drawers/popOuts", async (real) => logged(await real<typeof import("./drawers/popOuts")>(), ["drawPopOuts"]));
vi.mock("./drawers/text/drawText", async (real) =>
  logged(await real<typeof import("./drawers/text/drawText")>(), ["drawTextOverlay"]),
);
vi.mock("./effects/region", async (real) => logged(await real<typeof import("./effects/region")>(), ["drawRegionEffect"]));
vi.mock("./drawers/sections/drawSection", async (real) =>
  logged(await real<typeof import("./drawers/sections/drawSection")>(), ["drawOverlaySections"]),
);
vi.mock("./effects/camera", async (real) =>
  logged(await real<typeof import("./effects/camera")>(), ["drawGlitch", "drawSplitEffect"]),
);
vi.mock("./effects/frame", async (real) => logged(await real<typeof import("./effects/frame")>(), ["drawFrameEffect"]));
vi.mock("./camera/camera3d", async (real) => logged(await real<typeof import("./camera/camera3d")>(), ["drawCameraPlane"]));
vi.mock("./composeBlur", async (real) => logged(await real<typeof import("./composeBlur")>(), ["drawBlurRegion"]));

const PICTURE = { name: "picture", width: 1920, height: 1080 } as unknown as CanvasImageSource;
const WEBCAM = { name: "webcam", width: 640, height: 360 } as unknown as CanvasImageSource;

function track(keys: PointerKey[] = []): PointerTrack {
  return {
    t: Float64Array.from([0, 1, 2, 3, 4]),
    x: Float64Array.from([300, 600, 900, 1200, 1500]),
    y: Float64Array.from([200, 400, 500, 600, 700]),
    buttons: new Uint8Array(5),
    clicks: [{ t: 1, x: 600, y: 400, button: 0 }],
    keys,
  };
}

const blur = (patch: Partial<BlurRegion> = {}): BlurRegion => ({
  ...normalizeBlurRegion({ id: "b1", start: 0, end: 5 })!,
  ...patch,
});
const fxOf = (kind: string): Effect => normalizeEffect({ id: kind, kind, start: 0, end: 5 })!;
const callout = (): Effect => normalizeEffect({ id: "e1", kind: "callout", start: 0, end: 5, text: "Here" })!;
const pop = (patch: Partial<PopOut> = {}): PopOut => ({ ...normalizePopOut({ id: "p1", start: 0, end: 5 })!, ...patch });
const overlaySection = (): Section => ({ ...sectionDefaults(), id: "s1", mode: "overlay", at: 1, duration: 3 });
const move = (patch: Record<string, unknown> = {}): Camera3DBlock =>
  normalizeCamera3DBlock({ id: "c1", start: 0, end: 4, preset: "orbit", edgeBlur: 0.25, ...patch })!;
const text = (): TextOverlay => ({ ...textOverlayDefaults, id: "t1", start: 0, end: 5, text: "Hello" });
const segment = (start: number, end: number, style: Partial<WebcamStyle>, transition = "cut"): WebcamSegment =>
  normalizeWebcamSegment({
    id: `w${start}`,
    start,
    end,
    transition,
    transitionDur: 0.5,
    style: { ...defaultWebcamStyle(), enabled: true, ...style },
  })!;

interface Case {
  style?: Partial<ProjectStyle>;
  webcam?: Partial<WebcamStyle>;
  segs?: WebcamSegment[];
  withWebcam?: boolean;
  zooms?: ZoomBlock[];
  cams?: Camera3DBlock[];
  blurs?: BlurRegion[];
  fx?: Effect[];
  pops?: PopOut[];
  texts?: TextOverlay[];
  inserts?: Section[];
  keys?: PointerKey[];
  t?: number;
  W?: number;
  H?: number;
  picture?: { width: number; height: number };
}

function frame(c: Case = {}, layout?: FrameLayout): FrameInput {
  const base = defaultStyle();
  const tr = track(c.keys ?? [{ t: 1.9, key: "C", mods: 1 }]);
  const style: ProjectStyle = {
    ...base,
    keystrokes: { ...base.keystrokes, enabled: true },
    webcam: { ...base.webcam, enabled: true, ...c.webcam },
    ...c.style,
  };
  const size = c.picture ?? { width: 1920, height: 1080 };
  return {
    W: c.W ?? 1280,
    H: c.H ?? 720,
    picture: { source: PICTURE, ...size },
    track: tr,
    t: c.t ?? 2,
    webcam: c.withWebcam === false ? undefined : { source: WEBCAM, width: 640, height: 360 },
    layout,
    project: {
      meta: { id: "r1", videoFile: "r1.mp4", width: 1920, height: 1080, fps: 30, durationMs: 10_000, firstFrameOffsetMs: 0 },
      track: tr,
      trimStart: 0,
      trimEnd: 10,
      zooms: c.zooms ?? [],
      blurs: c.blurs ?? [],
      cams: c.cams ?? [],
      webcamSegs: c.segs ?? [],
      pops: c.pops ?? [],
      fx: c.fx ?? [],
      texts: c.texts ?? [],
      inserts: c.inserts ?? [],
      style,
    },
  };
}

/** The picture, the card's shadow and its light edge, seen on any canvas the frame draws on. */
function tapped(ctx: CanvasRenderingContext2D, picture = "picture"): CanvasRenderingContext2D {
  return new Proxy(ctx, {
    get(target, key) {
      const v = Reflect.get(target, key);
      if (key === "drawImage")
        return (...args: unknown[]) => {
          if (args[0] === PICTURE && !inDrawer()) log.push(picture);
          (v as (...a: unknown[]) => void)(...args);
        };
      if (key === "stroke")
        return () => {
          if (target.strokeStyle === "rgba(255,255,255,0.10)" && !inDrawer()) log.push("light edge");
          target.stroke();
        };
      return v;
    },
    set(target, key, value) {
      if (key === "shadowBlur" && value > 0 && !inDrawer()) log.push("card shadow");
      return Reflect.set(target, key, value);
    },
  });
}

function draw(input: FrameInput, options: TestEnvOptions = {}) {
  const made = testEnv({ width: 64, height: 64 }, options);
  const base = made.env;
  const env: RenderEnv = {
    ...base,
    scratch: (name, w, h) => {
      const s = base.scratch(name, w, h);
      return (
        s && {
          ...s,
          ctx: tapped(s.ctx as CanvasRenderingContext2D, /^compose\.(private|blur)/.test(name) ? "blurred copy" : "picture"),
        }
      );
    },
    canvas: (w, h) => {
      const c = base.canvas(w, h);
      return c && tapped(c as CanvasRenderingContext2D);
    },
  };
  const main = recordingContext(input.W, input.H);
  log.length = 0;
  const ok = composeFrame(tapped(main.ctx), input, env);
  const order = log.filter((name, i) => name !== log[i - 1]);
  return { ok, order, main, work: [...made.work.values(), ...made.made], env };
}

const expectAllRestored = (contexts: RecordingContext[]) => contexts.forEach((c) => c.expectRestored());

beforeEach(() => {
  log.length = 0;
});

describe("composeFrame layer order", () => {
  const everything: Case = {
    style: { frame: "mac", shadow: 0.6 },
    webcam: { screenBlur: 0.3 },
    blurs: [blur()],
    fx: [callout()],
    pops: [pop()],
    texts: [text()],
  };
  const pointer = ["drawUnderPointerEffects", "drawEchoes", "drawCursor", "drawClickEffects"];
  const content = ["picture", "drawBlurRegion", "drawRegionEffect", ...pointer];

  it.each<[string, Case, string[]]>([
    [
      "a flat frame, bottom to top",
      everything,
      [
        "drawBackground",
        "drawFrameBacking",
        "card shadow",
        ...content,
        "drawKeystrokes",
        "light edge",
        "blurred copy",
        "drawScreenBehind",
        "drawBubble",
        "drawWindowFrame",
        "drawPopOuts",
        "drawFrameEffect",
        "drawTextOverlay",
        "drawGlitch",
      ],
    ],
    [
      "the recording as backdrop",
      { style: { background: "video" }, withWebcam: false },
      ["drawVideoBackdrop", "drawFrameBacking", "card shadow", "picture", ...pointer, "drawKeystrokes", "light edge"],
    ],
    [
      "a settled full-frame webcam: backdrop, camera and overlays only",
      { ...everything, webcam: { mode: "full" }, inserts: [overlaySection()] },
      ["drawBackground", "drawFullFrameCamera", "drawFrameEffect", "drawOverlaySections", "drawTextOverlay", "drawGlitch"],
    ],
    [
      "without a webcam frame nothing of the webcam, whatever the style",
      { webcam: { mode: "full" }, withWebcam: false },
      ["drawBackground", "drawFrameBacking", "card shadow", "picture", ...pointer, "drawKeystrokes", "light edge"],
    ],
    [
      "a push zoom: keystrokes and the settled bubble after the pushed card, unscaled",
      { zooms: [{ id: "z", start: 0, end: 5, scale: 2, cx: 0.5, cy: 0.5, follow: false, mode: "push" }] },
      ["drawBackground", "drawFrameBacking", "card shadow", "picture", ...pointer, "light edge", "drawKeystrokes", "drawBubble"],
    ],
    [
      "a split look: the pane beside the card, after it",
      { webcam: { mode: "split" }, style: { frame: "mac" } },
      [
        "drawBackground",
        "drawFrameBacking",
        "card shadow",
        "picture",
        ...pointer,
        "drawKeystrokes",
        "light edge",
        "drawWindowFrame",
        "drawSplitPane",
      ],
    ],
    [
      "a bubble fading out over the bubble fading in",
      { segs: [segment(0, 1.8, { position: "tl" }), segment(1.8, 4, { position: "br" }, "fade")] },
      [
        "drawBackground",
        "drawFrameBacking",
        "card shadow",
        "picture",
        ...pointer,
        "drawKeystrokes",
        "light edge",
        "drawBubble",
        "drawScreenBehind",
        "drawBubble",
      ],
    ],
    [
      "a morph: one camera bending between the looks, no bubble",
      { segs: [segment(0, 1.8, { shape: "circle" }), segment(1.8, 4, { mode: "split" }, "morph")] },
      [
        "drawBackground",
        "drawFrameBacking",
        "card shadow",
        "picture",
        ...pointer,
        "drawKeystrokes",
        "light edge",
        "drawMorphingCamera",
      ],
    ],
    [
      "a full look coming in: the card camera over the card",
      { segs: [segment(0, 1.8, { shape: "circle" }), segment(1.8, 4, { mode: "full" }, "fade")] },
      [
        "drawBackground",
        "drawFrameBacking",
        "card shadow",
        "picture",
        ...pointer,
        "drawKeystrokes",
        "light edge",
        "drawBubble",
        "drawCardCamera",
      ],
    ],
    [
      "a 3D move: the card with all it carries on the plane, no frame, shadow or push; the pane flat over it",
      {
        ...everything,
        cams: [move()],
        webcam: { mode: "split" },
        zooms: [{ id: "z", start: 0, end: 5, scale: 2, cx: 0.5, cy: 0.5, follow: false, mode: "push" }],
      },
      [
        "drawBackground",
        ...content,
        "drawKeystrokes",
        "light edge",
        "blurred copy",
        "drawPopOuts",
        "drawCameraPlane",
        "drawSplitPane",
        "drawFrameEffect",
        "drawTextOverlay",
        "drawGlitch",
      ],
    ],
    [
      "a split effect moving the card, a shake round the whole frame, a frame effect and the glitch last",
      { fx: [fxOf("split"), fxOf("shake"), fxOf("vignette"), fxOf("glitch")], texts: [text()], withWebcam: false },
      [
        "drawBackground",
        "drawFrameBacking",
        "card shadow",
        "picture",
        "drawRegionEffect",
        ...pointer,
        "light edge",
        "drawKeystrokes",
        "drawSplitEffect",
        "drawFrameEffect",
        "drawTextOverlay",
        "drawGlitch",
      ],
    ],
    [
      "a background of none: no shadow, no light edge",
      { style: { background: "none" }, withWebcam: false },
      ["drawBackground", "picture", ...pointer, "drawKeystrokes"],
    ],
  ])("%s", (_name, c, want) => {
    const { order, main, work } = draw(frame(c));
    expect(order).toEqual(want);
    expectAllRestored([main, ...work]);
  });
});

describe("composeFrame layout", () => {
  it.each([
    ["no size yet", { width: 0, height: 0 }],
    ["a broken size", { width: Number.NaN, height: 1080 }],
  ])("a picture with %s still gives a whole frame and throws nothing", (_name, picture) => {
    const { ok, main, work, order } = draw(frame({ picture, blurs: [blur()], pops: [pop()], style: { background: "video" } }));
    expect(ok).toBe(true);
    // Nothing to show of the picture: the backdrop is the plain one the recording would cover.
    expect(order[0]).toBe("drawBackground");
    expectAllRestored([main, ...work]);
  });

  it("records the card, the crop, the bubble, the pop-outs and the texts, and forgets the last frame's", () => {
    const layout = newFrameLayout();
    layout.texts.set("old", { x: 0, y: 0, w: 1, h: 1 });
    draw(
      frame(
        {
          zooms: [{ id: "z", start: 0, end: 5, scale: 2, cx: 0, cy: 1, follow: false }],
          pops: [pop()],
          texts: [text()],
        },
        layout,
      ),
    );
    // 7 % padding of 720 lines, the 16:9 picture fitted to the 9:16-less box.
    expect(layout.card.h).toBeCloseTo(720 - 2 * 0.07 * 720);
    expect(layout.card.x + layout.card.w / 2).toBeCloseTo(640);
    expect(layout.crop).toEqual({ sx: 0, sy: 540, sw: 960, sh: 540 });
    expect(layout.bubble).not.toBeNull();
    expect([...layout.pops.keys()]).toEqual(["p1"]);
    expect([...layout.texts.keys()]).toEqual(["t1"]);

    draw(frame({ withWebcam: false }, layout));
    expect(layout.bubble).toBeNull();
    expect(layout.pops.size + layout.texts.size).toBe(0);
    expect(layout.crop).toEqual({ sx: 0, sy: 0, sw: 1920, sh: 1080 });
  });
});

describe("3D moves", () => {
  it("lose the window frame during the move and get it back after", () => {
    const during = draw(frame({ style: { frame: "mac" }, cams: [move()], t: 2 })).order;
    const after = draw(frame({ style: { frame: "mac" }, cams: [move()], t: 4.5 })).order;
    expect(during).not.toContain("drawWindowFrame");
    expect(after).toContain("drawWindowFrame");
  });

  it.each([
    ["a full-frame move at its height fills the canvas's height, square corners", 1, { x: 0, y: 0, w: 1280, h: 720 }],
    ["half way it is between the padded card and the canvas", 0.5, { x: 44.8, y: 25.2, w: 1190.4, h: 669.6 }],
  ])("%s", (_name, weight, want) => {
    const layout = newFrameLayout();
    // The move's weight: smoothstep of the way in, 0.5 at a quarter of its 0.6 s lift.
    const t = weight === 1 ? 2 : 0.3;
    draw(frame({ cams: [move({ fullFrame: true })], t, style: { frame: "mac" } }, layout));
    for (const k of ["x", "y", "w", "h"] as const) expect(layout.card[k]).toBeCloseTo(want[k], 0);
  });

  it("soften the plane's edges in the four bands along its sides, the mask painted again only when its inputs change", () => {
    const made = testEnv({ width: 64, height: 64 });
    const frameAt = (t: number, edgeBlur = 0.25) => {
      composeFrame(recordingContext(1280, 720).ctx, frame({ cams: [move({ edgeBlur })], t, withWebcam: false }), made.env);
      const mask = made.work.get("compose.planeEdge")!;
      const fills = mask.calls.filter((c) => c.name === "fill").length;
      mask.calls.length = 0;
      const surface = made.work.get("compose.plane")!;
      const bands = surface.calls.filter((c) => c.name === "rect").map((c) => c.args as number[]);
      const multiplied = surface.calls.filter((c) => c.name === "drawImage" && c.args[0] === mask.ctx.canvas).length;
      surface.calls.length = 0;
      return { fills, bands, multiplied };
    };
    // Held mid-move the card and its edge stay: one mask for both frames.
    const first = frameAt(2);
    expect(first.fills).toBe(1);
    expect(frameAt(2.1).fills).toBe(0);
    expect(frameAt(2.2, 0.5).fills).toBe(1);
    // The bands run round the surface's whole pixels, each as deep as the edge's inset, four
    // radii of its blur, the corner and the mask's footprint: more than five edge widths.
    expect(first.multiplied).toBe(4);
    const [top, bottom, left, right] = first.bands;
    const [W, band] = [top[2], top[3]];
    const H = bottom[1] + band;
    const edge = 0.25 * 0.07 * Math.min(W, H);
    expect(band).toBeGreaterThan(5 * edge);
    expect(band).toBeLessThan(Math.min(W, H) / 4);
    expect(top).toEqual([0, 0, W, band]);
    expect(bottom).toEqual([0, H - band, W, band]);
    expect(left).toEqual([0, band, band, H - 2 * band]);
    expect(right).toEqual([W - band, band, band, H - 2 * band]);
  });

  it("end after the backdrop without a surface to draw the card on", () => {
    const { order, main } = draw(frame({ cams: [move()], texts: [text()] }), { noCanvas: true });
    expect(order).toEqual(["drawBackground"]);
    main.expectRestored();
  });
});

describe("privacy blurs", () => {
  it.each<[string, Case, boolean]>([
    ["no blur in force", { t: 6 }, true],
    ["a blur before its start", { blurs: [blur({ start: 3 })] }, true],
    ["a blur on the card", { blurs: [blur()] }, false],
    [
      "a blur behind a full-frame webcam, shown in the video backdrop",
      { blurs: [blur()], webcam: { mode: "full" }, style: { background: "video" } },
      false,
    ],
  ])("without work canvases, %s: the frame says whether it kept its blurs", (_name, c, ok) => {
    expect(draw(frame(c), { noCanvas: true }).ok).toBe(ok);
  });

  it("covers the region opaque when the blur has no canvas to work on", () => {
    const { main } = draw(frame({ blurs: [blur()], withWebcam: false }), { noCanvas: true });
    const fills = main.calls.filter((c) => c.name === "fillStyle=").map((c) => c.args[0]);
    expect(fills).toContain("#808080");
  });

  it.each([
    ["held still, the card's own copy", 0, 1],
    ["moving with motion blur, none: the copies come from the blurred picture", 1, 0],
  ])("with a backdrop and a pop-out showing the picture, the raw picture reaches the canvas %s", (_name, zoomBlur, raw) => {
    const { ok, main, work } = draw(
      frame({
        blurs: [blur()],
        style: { background: "video", zoomBlur },
        pops: [pop({ keepSource: true })],
        zooms: [{ id: "z", start: 1.5, end: 3, scale: 2, cx: 0.5, cy: 0.5, follow: false }],
      }),
    );
    expect(ok).toBe(true);
    expect(main.calls.filter((c) => c.name === "drawImage" && c.args[0] === PICTURE)).toHaveLength(raw);
    // Everything else reads it on work canvases: the blurred copy and the blurs themselves.
    const copied = work.flatMap((w) => w.calls).filter((c) => c.name === "drawImage" && c.args[0] === PICTURE);
    expect(copied.length).toBeGreaterThan(0);
  });

  it("blurs only what the card shows of a whole-picture region at 4K and zoom 6", () => {
    const { ok, work } = draw(
      frame({
        W: 3840,
        H: 2160,
        picture: { width: 3840, height: 2160 },
        blurs: [blur({ x: 0, y: 0, w: 1, h: 1 })],
        zooms: [{ id: "z", start: 0, end: 5, scale: 6, cx: 0.3, cy: 0.6, follow: false }],
        withWebcam: false,
      }),
    );
    expect(ok).toBe(true);
    const biggest = Math.max(...work.map((w) => w.ctx.canvas.width * w.ctx.canvas.height));
    // Far below the 200 megapixels the region maps to: nothing bigger than the canvas itself.
    expect(biggest).toBeLessThanOrEqual(3840 * 2160);
  });

  it("draws nothing for a region under 2 × 2 canvas pixels and draws a negative-width region as its rectangle", () => {
    const { env } = testEnv();
    const tiny = recordingContext(100, 100);
    expect(drawBlurRegion(tiny.ctx, PICTURE, 0, 0, 1, 1, 10, 10, 1.5, 40, 8, 0, 0, 1, {}, env)).toBe(true);
    expect(tiny.calls).toEqual([]);
    expect(blursInForce([blur({ x: 0.5, w: -0.2, y: 0.4, h: -0.1 })], 1)).toEqual([
      expect.objectContaining({ x: expect.closeTo(0.3), w: expect.closeTo(0.2), y: expect.closeTo(0.3), h: expect.closeTo(0.1) }),
    ]);
  });

  it.each([
    [0.5, 1, 0],
    [1, 1, 0],
    [5, 1, 0],
    [1.06, 1, 0.5],
    [1.12, 1, 1],
    [3, 1, 1],
    [4.94, 1, 0.5],
    [Number.NaN, 0, 0],
  ])("blurFade(1, 5, %f) is %f", (t, _unused, want) => {
    expect(blurFade(1, 5, t)).toBeCloseTo(want);
  });
});

describe("kept layers", () => {
  const input = frame({ style: { frame: "mac", frameTone: "dark", background: "flame" }, withWebcam: false });
  it("paints the backdrop, the frame's backing and its chrome on the first two frames only", () => {
    const made = testEnv();
    const counts: string[][] = [];
    for (let i = 0; i < 4; i++) {
      log.length = 0;
      composeFrame(recordingContext(1280, 720).ctx, input, made.env);
      counts.push(log.filter((n) => n === "drawBackground" || n === "drawFrameBacking" || n === "drawWindowFrame"));
    }
    const all = ["drawBackground", "drawFrameBacking", "drawWindowFrame"];
    expect(counts).toEqual([all, all, [], []]);

    log.length = 0;
    composeFrame(
      recordingContext(1280, 720).ctx,
      frame({ style: { frame: "mac", frameTone: "dark", background: "ocean" }, withWebcam: false }),
      made.env,
    );
    expect(log).toContain("drawBackground");
    expect(log).not.toContain("drawWindowFrame");
  });

  it("paints the chrome again once its face has loaded", () => {
    const made = testEnv();
    const draws = (ctx: CanvasRenderingContext2D) => {
      log.length = 0;
      composeFrame(ctx, input, made.env);
      return log.filter((n) => n === "drawWindowFrame").length;
    };
    draws(recordingContext(1280, 720).ctx);
    draws(recordingContext(1280, 720).ctx);
    expect(draws(recordingContext(1280, 720).ctx)).toBe(0);
    // The same text measures wider in the loaded face.
    const loaded = new Proxy(recordingContext(1280, 720).ctx, {
      get: (target, key) => (key === "measureText" ? (s: string) => ({ width: s.length * 7.25 }) : Reflect.get(target, key)),
    });
    expect(draws(loaded)).toBe(1);
  });
});

describe("framePlan holds every lookup composeFrame makes", () => {
  const cases: Case[] = [
    { style: { background: "img:/b.png", cursorStyle: "custom", cursorImage: "/c.png" } },
    { style: { background: "vid:clip.mp4" } },
    { style: { background: "vid:gone.mp4" } },
    { style: { background: "video", frame: "browser" }, blurs: [blur()], pops: [pop()], fx: [callout()], texts: [text()] },
    { webcam: { mode: "full" }, texts: [text()] },
    { inserts: [{ ...overlaySection(), bg: "image", bgImage: "/s.png", media: [{ file: "s.mp4", kind: "video" }] } as Section] },
  ];
  it.each(cases.map((c) => [JSON.stringify(c), c] as const))("%s", (_name, c) => {
    const input = frame(c);
    const { env: base } = testEnv(
      { width: 64, height: 64 },
      {
        images: { "img:/b.png": { width: 640, height: 360 }, "cur:/c.png": { width: 32, height: 32 } },
        media: { "clip.mp4": { width: 640, height: 360 } },
      },
    );
    const { env, lookups } = loggingEnv(base);
    composeFrame(recordingContext(input.W, input.H).ctx, input, env);
    const plan = framePlan(input);
    expect([...lookups.images].filter((k) => !plan.images.includes(k))).toEqual([]);
    expect([...lookups.media].filter((f) => !plan.media.includes(f))).toEqual([]);
    expect([...lookups.stickers].filter((f) => !plan.stickers.includes(f))).toEqual([]);
  });
});
