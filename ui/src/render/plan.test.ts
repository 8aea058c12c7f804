import { describe, expect, it } from "vitest";
import { normalizeEffect, type Effect } from "../model/elements/effect";
import { textOverlayDefaults, type TextOverlay } from "../model/elements/textOverlay";
import { sectionDefaults, type Section } from "../model/elements/section";
import { defaultStyle, frameKeys, type KeystrokeStyle, type ProjectStyle } from "../model/style";
import { recordingContext } from "../testing/recordingContext";
import { loggingEnv, testEnv } from "../testing/renderEnv";
import { backgroundKind, clipFileOf, drawBackground, drawVideoBackdrop } from "./drawers/background";
import { cursorPaintOf, drawCursor } from "./drawers/cursor";
import { drawFrameBacking, drawWindowFrame, frameInsets, frameOuterRadius, isLightFrame } from "./drawers/frame";
import { drawKeystrokes } from "./drawers/keystrokes";
import { drawTextOverlay } from "./drawers/text/drawText";
import { sectionFonts } from "./drawers/sections/needs";
import { drawFrameEffect } from "./effects/frame";
import { EMOJI_FAMILIES } from "./effects/sticker";
import type { RenderEnv } from "./env";
import { frameFonts, framePlan } from "./plan";
import { fontSpec } from "./text/font";
import type { Ctx2D, FrameInput, PointerKey, PointerTrack } from "./types";

describe("frameFonts", () => {
  const both = [fontSpec(600, 13, "manrope"), fontSpec(500, 13, "manrope")];
  it.each([
    ["mac", "", both],
    ["tabs", "", both],
    ["strip", "", []],
    ["strip", "Step one", both],
    ["mat", "Step one", both],
    ["outline", "Step one", []],
    ["none", "", []],
  ] as const)("%s titled %j waits for %j", (frame, frameTitle, want) => {
    expect(frameFonts({ frame, frameTitle })).toEqual(want);
  });
});

const CTRL = 1;
const press = (t: number, key: string, mods = 0): PointerKey => ({ t, key, mods });
const typing = [press(0.7, "H"), press(0.8, "I")];

function trackWith(keys: PointerKey[] = []): PointerTrack {
  const t = Float64Array.from([0, 1, 2]);
  const x = Float64Array.from([100, 400, 900]);
  const y = Float64Array.from([100, 300, 500]);
  return { t, x, y, buttons: new Uint8Array(3), clicks: [], keys };
}

const sticker = (id: string, file: string, source = "gif", start = 0.5, end = 2): Effect =>
  normalizeEffect({ id, kind: "sticker", start, end, source, file })!;
const plate = (kind: "lowerthird" | "steps", start = 0.5): Effect =>
  normalizeEffect({ id: `${kind}-${start}`, kind, start, end: 3, text: "Ada", body: "Engineer" })!;
const emojiFace = `13px ${EMOJI_FAMILIES}`;

interface Case {
  style?: Partial<ProjectStyle>;
  keystrokes?: Partial<KeystrokeStyle>;
  keys?: PointerKey[];
  fx?: Effect[];
  texts?: TextOverlay[];
  inserts?: Section[];
  t?: number;
}

function frameInput({ style = {}, keystrokes = {}, keys = [], fx = [], texts = [], inserts = [], t = 1 }: Case): FrameInput {
  const base = defaultStyle();
  const track = trackWith(keys);
  return {
    W: 1280,
    H: 720,
    picture: { source: {} as CanvasImageSource, width: 1920, height: 1080 },
    track,
    t,
    project: {
      meta: { id: "r1", videoFile: "r1.mp4", width: 1920, height: 1080, fps: 30, durationMs: 10_000, firstFrameOffsetMs: 0 },
      track,
      trimStart: 0,
      trimEnd: 10,
      zooms: [],
      blurs: [],
      cams: [],
      webcamSegs: [],
      pops: [],
      fx,
      texts,
      inserts,
      style: { ...base, ...style, keystrokes: { ...base.keystrokes, ...keystrokes } },
    },
  };
}

const text = (patch: Partial<TextOverlay>): TextOverlay => ({ ...textOverlayDefaults, id: "t", start: 0.5, end: 3, ...patch });
const logoCard = (mode: "between" | "overlay"): Section => ({ ...sectionDefaults(), id: "s", mode, logo: "logo.png" });
const logoFonts = sectionFonts(logoCard("overlay"));

const chrome = frameFonts({ frame: "mac", frameTitle: "" });
const caps = fontSpec(800, 13, "manrope");
const typed = fontSpec(700, 13, "manrope");
const mono = fontSpec(600, 13, "mono");
const custom = { cursorStyle: "custom", cursorImage: "/c.png" } as const;

describe("framePlan", () => {
  const none = { images: [], media: [], stickers: [], fonts: [] };
  it.each<[string, Case, Partial<ReturnType<typeof framePlan>>]>([
    ["the default project reads nothing", {}, {}],
    ["a picture backdrop its key", { style: { background: "img:/pics/a.png" } }, { images: ["img:/pics/a.png"] }],
    ["a video backdrop its file", { style: { background: "vid:clip.mp4" } }, { media: ["clip.mp4"] }],
    ["a video backdrop without a file nothing", { style: { background: "vid:" } }, {}],
    ["the recording as backdrop nothing", { style: { background: "video" } }, {}],
    ["a custom cursor its picture", { style: custom }, { images: ["cur:/c.png"] }],
    ["a custom cursor without a picture nothing", { style: { cursorStyle: "custom", cursorImage: "" } }, {}],
    ["a cursor picture under another style nothing", { style: { cursorStyle: "arrow", cursorImage: "/c.png" } }, {}],
    [
      "backdrop and cursor pictures in drawing order",
      { style: { ...custom, background: "img:/b.png" } },
      { images: ["img:/b.png", "cur:/c.png"] },
    ],
    ["a titled frame its chrome faces", { style: { frame: "mac" } }, { fonts: chrome }],
    ["an untitled strip nothing", { style: { frame: "strip" } }, {}],
    [
      "stickers in force, each file once, emoji left out (a sticker without a file shows its emoji)",
      { fx: [sticker("a", "party.gif"), sticker("b", "party.gif"), sticker("c", "star.png", "image"), sticker("d", "", "gif")] },
      { stickers: ["party.gif", "star.png"], fonts: [emojiFace] },
    ],
    ["an emoji sticker the emoji face", { fx: [sticker("a", "x.gif", "emoji")] }, { fonts: [emojiFace] }],
    [
      "a lower third and steps in force their two faces, once",
      { fx: [plate("lowerthird"), plate("steps"), plate("steps", 1.5)] },
      { fonts: [caps, fontSpec(600, 13, "manrope")] },
    ],
    ["a lower third before its start nothing", { fx: [plate("lowerthird", 1.5)] }, {}],
    [
      "a running overlay section its files and faces",
      { inserts: [logoCard("overlay")] },
      { media: ["logo.png"], fonts: logoFonts },
    ],
    ["a between section nothing (it is drawn in place of the frame)", { inserts: [logoCard("between")] }, {}],
    ["an overlay section after its end nothing", { inserts: [logoCard("overlay")], t: 4.1 }, {}],
    ["a sticker before its start nothing", { fx: [sticker("a", "party.gif")], t: 0.4 }, {}],
    ["a sticker at its end its file", { fx: [sticker("a", "party.gif")], t: 2 }, { stickers: ["party.gif"] }],
    ["a chord in force the caps face", { keystrokes: { enabled: true }, keys: [press(0.9, "C", CTRL)] }, { fonts: [caps] }],
    ["typed keys in control mode the caps face", { keystrokes: { enabled: true }, keys: typing }, { fonts: [caps] }],
    [
      "typed keys as a bar the typed face",
      { keystrokes: { enabled: true, mode: "all", textStyle: "bar" }, keys: typing },
      { fonts: [typed] },
    ],
    [
      "typed keys on a typewriter the mono face",
      { keystrokes: { enabled: true, mode: "text", textStyle: "typewriter" }, keys: typing },
      { fonts: [mono] },
    ],
    ["keys past their hold nothing", { keystrokes: { enabled: true }, keys: [press(0.9, "C", CTRL)], t: 5 }, {}],
    ["keys with the overlay off nothing", { keys: [press(0.9, "C", CTRL)] }, {}],
    [
      "texts in force their faces, each once, with the weight the canvas takes",
      {
        texts: [
          text({ font: "serif", italic: true }),
          text({ font: "serif", italic: true }),
          text({ weight: 1200 }),
          text({ start: 2 }),
        ],
      },
      { fonts: [fontSpec(800, 13, "serif", true), fontSpec(1000, 13, "manrope")] },
    ],
    ["a text at its end its face", { texts: [text({ end: 1 })] }, { fonts: [caps] }],
    [
      "chrome and keystroke faces together",
      { style: { frame: "tabs" }, keystrokes: { enabled: true }, keys: [press(0.9, "C", CTRL)] },
      { fonts: [...chrome, caps] },
    ],
  ])("%s", (_name, input, want) => {
    expect(framePlan(frameInput(input))).toEqual({ ...none, ...want });
  });
});

// The landed drawers as the compositor runs them, with the lookups it makes on their behalf.
function drawLanded(ctx: Ctx2D, input: FrameInput, env: RenderEnv): void {
  const { W, H, t, track, picture } = input;
  const S = input.project.style;
  const minSide = Math.min(W, H);
  const clip = backgroundKind(S.background) === "clip" ? clipFileOf(S.background) : "";
  const backdrop = S.background === "video" ? picture : clip ? env.media(clip) : undefined;
  if (backdrop) drawVideoBackdrop(ctx, W, H, backdrop, env, S.bgZoom, S.bgBlur, S.bgDim);
  else drawBackground(ctx, W, H, S.background, env, S.bgBlur, S.bgDim);

  const insets = frameInsets(S, W, H);
  const card = { x: 100, y: 80, w: 960, h: 540 };
  const F = {
    x: card.x - insets.left,
    y: card.y - insets.top,
    w: card.w + insets.left + insets.right,
    h: card.h + insets.top + insets.bottom,
  };
  const R = frameOuterRadius(S, S.radius, insets);
  const light = isLightFrame(S);
  drawFrameBacking(ctx, F, R, S, light, minSide);

  const pic =
    S.cursorStyle === "custom" && typeof S.cursorImage === "string" && S.cursorImage
      ? env.image(`cur:${S.cursorImage}`)
      : undefined;
  const image = pic ? { ...pic, hotX: S.cursorHotspotX, hotY: S.cursorHotspotY } : null;
  drawCursor(ctx, S.cursorStyle, cursorPaintOf(S.cursorFill, S.cursorOutline), 400, 300, 38, false, image);
  if (S.keystrokes.enabled) drawKeystrokes(ctx, track.keys, t, card.x, card.y, card.w, card.h, S.keystrokes);

  drawWindowFrame(ctx, F, R, insets, S, light, minSide);
  drawFrameEffect(ctx, input.project.fx, W, H, t, env);
  for (const o of input.project.texts) drawTextOverlay(ctx, W, H, o, t, env);
}

// A face is its weight, style and family: the size in a font text does not change what loads.
const face = (font: unknown) => String(font).replace(/\d+(\.\d+)?px/, "px");

describe("framePlan holds every lookup the landed drawers make", () => {
  const looks: Case[] = [
    ...frameKeys.flatMap((frame) => [{ style: { frame } }, { style: { frame, frameTitle: "Step one" } }]),
    ...["img:/b.png", "img:/missing.png", "vid:clip.mp4", "vid:gone.mp4", "video", "#123456", "flame", "none"].map(
      (background) => ({
        style: { background },
      }),
    ),
    { style: custom },
    { style: { ...custom, cursorImage: "/missing.png" } },
    ...[{ textStyle: "caps" }, { mode: "all", textStyle: "bar" }, { mode: "text", textStyle: "typewriter" }].flatMap((k) =>
      [0.75, 1, 2.4, 4].map((t) => ({ keystrokes: { enabled: true, ...k }, keys: [...typing, press(2.3, "C", CTRL)], t })),
    ),
    ...[0.6, 1, 2.9].map((t) => ({
      fx: [plate("lowerthird"), plate("steps"), sticker("s", "", "emoji"), sticker("p", "party.gif")],
      t,
    })),
    // Blurred units draw on work canvases, which take the overlay's font too.
    ...[0.6, 1, 3].map((t) => ({
      texts: [
        text({ anim: "blur", font: "display", weight: 0 }),
        text({ anim: "words", font: "mono", italic: true, start: 0.9 }),
      ],
      t,
    })),
  ];
  it.each(looks.map((c) => [JSON.stringify(c), c] as const))("%s", (_name, c) => {
    const input = frameInput(c);
    const { env: base, work } = testEnv(
      { width: 64, height: 64 },
      {
        images: { "img:/b.png": { width: 640, height: 360 }, "cur:/c.png": { width: 32, height: 32 } },
        media: { "clip.mp4": { width: 640, height: 360 } },
      },
    );
    const { env, lookups } = loggingEnv(base);
    const main = recordingContext(input.W, input.H);
    drawLanded(main.ctx, input, env);
    main.expectRestored();

    const plan = framePlan(input);
    expect([...lookups.images].filter((k) => !plan.images.includes(k))).toEqual([]);
    expect([...lookups.media].filter((f) => !plan.media.includes(f))).toEqual([]);
    expect([...lookups.stickers].filter((f) => !plan.stickers.includes(f))).toEqual([]);
    const written = [main, ...work.values()].flatMap((r) =>
      r.calls.filter((k) => k.name === "font=").map((k) => face(k.args[0])),
    );
    const planned = plan.fonts.map(face);
    expect(written.filter((f) => !planned.includes(f))).toEqual([]);
  });
});
