import { describe, expect, it } from "vitest";
import { recordingEntry } from "../../testing/recordings";
import { defaultWebcamStyle } from "../../model/webcamStyle";
import { initialEditorState } from "../ops";
import { normalizeBlurRegion } from "../../model/elements/blur";
import { normalizeCamera3DBlock, type Camera3DBlock } from "../../model/elements/camera3d";
import { normalizeEffect } from "../../model/elements/effect";
import { normalizePopOut } from "../../model/elements/popOut";
import { normalizeTextOverlay } from "../../model/elements/textOverlay";
import { normalizeZoomBlock } from "../../model/elements/zoom";
import {
  addZoomKey,
  bubbleMove,
  bubbleResize,
  clampCropRect,
  dragCorner,
  moveCropRect,
  placeMenu,
  removeZoomKey,
} from "./geometry";
import {
  camPanPatch,
  camRotatePatch,
  camScalePatch,
  canvasToPicture,
  fxMovePatch,
  overlayStateOf,
  overlayView,
  type HandleTargets,
  type OverlayLists,
  type OverlayState,
} from "./rules";

const made = <T>(f: (v: unknown) => T | null, v: object): T => {
  const e = f(v);
  if (!e) throw new Error("fixture did not normalise");
  return e;
};

describe("placeMenu", () => {
  const view = { w: 1000, h: 700 };
  const size = { w: 240, h: 300 };
  it.each([
    ["where it fits, at the pointer", { x: 100, y: 100 }, { x: 100, y: 100 }],
    ["20 px above the bottom, upwards", { x: 100, y: 680 }, { x: 100, y: 380 }],
    ["near the right edge, 8 px inside", { x: 900, y: 100 }, { x: 1000 - 240 - 8, y: 100 }],
    ["taller than the space above, 8 px from the top", { x: 100, y: 250 }, { x: 100, y: 250 }],
  ])("%s", (_n, at, to) => expect(placeMenu(at, size, view)).toEqual(to));

  it("never above 8 px when opening upwards from near the top", () => {
    expect(placeMenu({ x: 0, y: 200 }, { w: 100, h: 600 }, view)).toEqual({ x: 0, y: 8 });
  });
});

describe("crop rectangle", () => {
  it.each([
    ["too small grows to 64 × 64", { x: 10, y: 10, w: 20, h: 5 }, { x: 10, y: 10, w: 64, h: 64 }],
    ["past the right and bottom edges moves back", { x: 1900, y: 1050, w: 100, h: 100 }, { x: 1820, y: 980, w: 100, h: 100 }],
    ["past the left and top", { x: -50, y: -1, w: 100, h: 100 }, { x: 0, y: 0, w: 100, h: 100 }],
    ["wider than the content", { x: 0, y: 0, w: 3000, h: 100 }, { x: 0, y: 0, w: 1920, h: 100 }],
  ])("%s", (_n, r, out) => expect(clampCropRect(r, 1920, 1080)).toEqual(out));

  it("gives way to a content side shorter than 64", () => {
    expect(clampCropRect({ x: 5, y: 0, w: 10, h: 10 }, 40, 30)).toEqual({ x: 0, y: 0, w: 40, h: 30 });
  });

  it.each([
    ["br outward", "br", { x: 700, y: 500 }, { x: 100, y: 100, w: 600, h: 400 }],
    ["br past the opposite stops 64 away", "br", { x: 0, y: 0 }, { x: 100, y: 100, w: 64, h: 64 }],
    ["tl past the edge stops at the edge", "tl", { x: -100, y: -100 }, { x: 0, y: 0, w: 300, h: 300 }],
    ["tr", "tr", { x: 500, y: 50 }, { x: 100, y: 50, w: 400, h: 250 }],
    ["bl crossing over stays 64 left of the opposite", "bl", { x: 999, y: 999 }, { x: 236, y: 100, w: 64, h: 899 }],
  ] as const)("corner %s", (_n, corner, p, out) => {
    expect(dragCorner({ x: 100, y: 100, w: 200, h: 200 }, corner, p, 1920, 1080)).toEqual(out);
  });

  it("moves without passing an edge", () => {
    expect(moveCropRect({ x: 100, y: 100, w: 200, h: 200 }, 5000, -5000, 1920, 1080)).toEqual({ x: 1720, y: 0, w: 200, h: 200 });
  });
});

describe("zoom points", () => {
  const key = (cx: number, scale = 2) => ({ t: 0, cx, cy: 0.5, scale });
  it("inserts after the selected point with its scale and spreads t", () => {
    const r = addZoomKey([key(0.1), key(0.9, 3)], 0, 0.5, 0.4)!;
    expect(r.selected).toBe(1);
    expect(r.keys.map((k) => [k.t, k.cx, k.scale])).toEqual([
      [0, 0.1, 2],
      [0.5, 0.5, 2],
      [1, 0.9, 3],
    ]);
    expect(addZoomKey([], 3, 0.2, 0.2)).toEqual({ keys: [{ t: 0, cx: 0.2, cy: 0.2, scale: 1.8 }], selected: 0 });
    // The selected index is clamped into the list.
    expect(addZoomKey([key(0.1), key(0.9, 3)], 7, 0, 0)?.selected).toBe(2);
  });

  it("adds nothing to ten points and removes nothing from two", () => {
    expect(
      addZoomKey(
        Array.from({ length: 10 }, (_, i) => key(i / 10)),
        0,
        0.5,
        0.5,
      ),
    ).toBeNull();
    expect(removeZoomKey([key(0.1), key(0.9)], 0)).toBeNull();
    const r = removeZoomKey([key(0.1), key(0.5), key(0.9)], 0)!;
    expect(r).toEqual({
      keys: [
        { ...key(0.5), t: 0 },
        { ...key(0.9), t: 1 },
      ],
      selected: 0,
    });
  });
});

describe("handle results", () => {
  const card = { x: 100, y: 50, w: 800, h: 450 };
  it("the bubble stops 10 % outside the card, and does nothing without a card", () => {
    const start = { x: 700, y: 300, w: 100, h: 100 };
    expect(bubbleMove(start, card, 5000, -5000)).toEqual({ fx: 1.1, fy: -0.1 });
    expect(bubbleMove(start, card, 0, 0)).toEqual({ fx: (750 - 100) / 800, fy: (350 - 50) / 450 });
    expect(bubbleMove(start, { ...card, w: 0 }, 1, 1)).toBeNull();
  });

  it.each([
    [0, 0, 100 / 450],
    [30, 10, 130 / 450],
    [-500, -500, 0.06],
    [5000, 0, 0.9],
  ])("the corner grip by (%s, %s) sizes to %s of the card", (dx, dy, size) => {
    expect(bubbleResize({ x: 0, y: 0, w: 100, h: 100 }, card, dx, dy)).toBeCloseTo(size, 12);
  });
  it("the corner grip keeps at least 24 px", () => {
    expect(bubbleResize({ x: 0, y: 0, w: 10, h: 10 }, { ...card, h: 200 }, -100, -100)).toBe(24 / 200);
  });

  const cam = made(normalizeCamera3DBlock, { id: "c", start: 0, end: 1, preset: "orbit" }) as Camera3DBlock;
  it("posing the 3D camera keeps its limits and makes the preset custom", () => {
    expect(camRotatePatch(cam, "to", 500, -500)).toEqual({ to: { ...cam.to, rx: 80, ry: -80 }, preset: "custom" });
    expect(camPanPatch(cam, "from", 2, -2)).toEqual({ from: { ...cam.from, x: 0.6, y: -0.6 }, preset: "custom" });
    expect(camScalePatch(cam, "from", 5).from?.scale).toBe(1.8);
    expect(camScalePatch(cam, "from", -5).from?.scale).toBe(0.4);
    expect(camScalePatch(cam, "from", 0.04).from?.scale).toBeCloseTo(cam.from.scale + 0.04, 12);
  });

  // The card shows the picture's right half zoomed: crop x 960..1920 of a 1920-wide picture.
  const layout = { card: { x: 100, y: 100, w: 800, h: 450 }, crop: { sx: 960, sy: 0, sw: 960, sh: 540 } };
  const picture = { w: 1920, h: 1080 };
  it("canvasToPicture goes through the zoom's crop and clamps", () => {
    expect(canvasToPicture(layout, picture, 500, 325)).toEqual({ x: 0.75, y: 0.25 });
    expect(canvasToPicture(layout, picture, 0, 1000)).toEqual({ x: 0.4375, y: 1 });
    expect(canvasToPicture(layout, picture, -1e6, -1e6)).toEqual({ x: 0, y: 0 });
    expect(canvasToPicture({ ...layout, card: { x: 0, y: 0, w: 0, h: 0 } }, picture, 10, 10)).toEqual({ x: 0.5, y: 0.5 });
  });

  it.each([
    ["sticker", { lx: 0.25, ly: 1 }],
    ["callout", { lx: 0.75, ly: 0.25 }],
    ["trace", { x: 0.75 - 0.1, y: 0.25 - 0.05 }],
  ] as const)("an effect move for %s patches %j", (kind, patch) => {
    const e = made(normalizeEffect, { id: "e", start: 0, end: 1, kind, w: 0.2, h: 0.1 });
    const p = fxMovePatch(e, 500, 325, { w: 2000, h: 300 }, layout, picture);
    expect(Object.keys(p).sort()).toEqual(Object.keys(patch).sort());
    for (const [k, v] of Object.entries(patch)) expect(p[k as keyof typeof p]).toBeCloseTo(v, 12);
  });
});

describe("overlayView", () => {
  const lists: OverlayLists = {
    zooms: [
      made(normalizeZoomBlock, { id: "z1", start: 0, end: 2 }),
      made(normalizeZoomBlock, { id: "z2", start: 0, end: 2, keys: [{ t: 0 }, { t: 1 }] }),
    ],
    blurs: [made(normalizeBlurRegion, { id: "b", start: 0, end: 1 })],
    cams: [made(normalizeCamera3DBlock, { id: "c", start: 0, end: 1 })],
    pops: [made(normalizePopOut, { id: "p", start: 0, end: 1 })],
    fx: [
      made(normalizeEffect, { id: "loupe", start: 0, end: 1, kind: "loupe", follow: true }),
      made(normalizeEffect, { id: "parked", start: 0, end: 1, kind: "loupe", follow: false }),
      made(normalizeEffect, { id: "arrow", start: 0, end: 1, kind: "arrow" }),
      made(normalizeEffect, { id: "trace", start: 0, end: 1, kind: "trace" }),
    ],
    texts: [made(normalizeTextOverlay, { id: "t", start: 0, end: 1 })],
  };
  const base: OverlayState = {
    tab: "video",
    sectionPreview: false,
    cropMode: false,
    selected: null,
    blurArea: null,
    zoomTarget: null,
    popArea: null,
    fxArea: null,
    pose: null,
    webcamTake: true,
    webcamLook: { enabled: true },
    activeLook: { enabled: true, mode: "bubble" },
    lists,
  };
  const none: HandleTargets = { bubble: false, pop: null, text: null, cam: false, fx: null };
  const handles = (t: Partial<HandleTargets>) => ({ kind: "handles", targets: { ...none, ...t } });

  it.each<[string, Partial<OverlayState>, unknown]>([
    ["nothing on the video tab", {}, { kind: "none" }],
    ["crop mode wins", { cropMode: true, blurArea: "b", tab: "camera" }, { kind: "crop" }],
    ["blur area", { blurArea: "b", tab: "camera" }, { kind: "area", target: "blur", id: "b" }],
    ["pop-out area", { popArea: "p" }, { kind: "area", target: "pop", id: "p" }],
    ["effect area", { fxArea: "trace" }, { kind: "area", target: "fx", id: "trace" }],
    ["a following loupe's area is its centre", { fxArea: "loupe" }, { kind: "focus", target: "fx", id: "loupe" }],
    ["a parked loupe's area is a rectangle", { fxArea: "parked" }, { kind: "area", target: "fx", id: "parked" }],
    ["zoom target of one point", { zoomTarget: "z1" }, { kind: "focus", target: "zoom", id: "z1" }],
    ["zoom target of two points", { zoomTarget: "z2" }, { kind: "points", id: "z2" }],
    ["an edit of a gone element shows nothing", { blurArea: "gone" }, { kind: "none" }],
    ["camera tab: the bubble", { tab: "camera" }, handles({ bubble: true })],
    ["camera tab, style's look off", { tab: "camera", webcamLook: { enabled: false } }, { kind: "none" }],
    ["camera tab, active look off", { tab: "camera", activeLook: { enabled: false, mode: "bubble" } }, { kind: "none" }],
    ["camera tab, split look", { tab: "camera", activeLook: { enabled: true, mode: "split" } }, { kind: "none" }],
    ["camera tab without a take", { tab: "camera", webcamTake: false }, { kind: "none" }],
    ["effects tab, a pop-out", { tab: "effects", selected: { kind: "pop", id: "p" } }, handles({ pop: "p" })],
    ["text tab, a text", { tab: "text", selected: { kind: "text", id: "t" } }, handles({ text: "t" })],
    ["a text selected on another tab", { tab: "effects", selected: { kind: "text", id: "t" } }, { kind: "none" }],
    ["a pose edit with its block", { pose: "to", selected: { kind: "cam", id: "c" } }, handles({ cam: true })],
    ["a 3D block without a pose edit", { selected: { kind: "cam", id: "c" } }, { kind: "none" }],
    ["effects tab, an arrow", { tab: "effects", selected: { kind: "fx", id: "arrow" } }, handles({ fx: "arrow" })],
    ["effects tab, a parked loupe", { tab: "effects", selected: { kind: "fx", id: "parked" } }, handles({ fx: "parked" })],
    ["effects tab, a following loupe", { tab: "effects", selected: { kind: "fx", id: "loupe" } }, { kind: "none" }],
    ["effects tab, a trace", { tab: "effects", selected: { kind: "fx", id: "trace" } }, { kind: "none" }],
    ["a section preview hides every handle", { tab: "camera", sectionPreview: true }, { kind: "none" }],
    [
      "a section preview with a pose edit",
      { pose: "from", selected: { kind: "cam", id: "c" }, sectionPreview: true },
      { kind: "none" },
    ],
    [
      "an area edit hides the handles",
      { tab: "text", selected: { kind: "text", id: "t" }, popArea: "p" },
      { kind: "area", target: "pop", id: "p" },
    ],
  ])("%s", (_n, over, view) => {
    expect(overlayView({ ...base, ...over })).toEqual(view);
  });
});

describe("overlayStateOf", () => {
  const base = initialEditorState(recordingEntry(1_000, { fps: 30 }));
  const take = { url: "", startVideoSec: 0, duration: 10 };
  const seg = (id: string, start: number, end: number, mode: string) => ({
    id,
    start,
    end,
    style: { ...defaultWebcamStyle(), enabled: true, mode },
    transition: "cut" as const,
    transitionDur: 0.45,
    outro: false,
  });

  it("shows the bubble by the active segment's look under the playhead", () => {
    const webcamSegs = [seg("a", 0, 5, "bubble"), seg("b", 5, 10, "split")];
    const at = (time: number) => overlayView(overlayStateOf({ ...base, tab: "camera", webcamTake: take, webcamSegs, time }));
    expect(at(2)).toMatchObject({ kind: "handles", targets: { bubble: true } });
    expect(at(7)).toEqual({ kind: "none" });
  });

  it("reads the edit modes and the section preview", () => {
    const zooms = [made(normalizeZoomBlock, { id: "z", start: 0, end: 1 })];
    expect(overlayView(overlayStateOf({ ...base, zooms, editZoom: { id: "z", point: 0 } }))).toEqual({
      kind: "focus",
      target: "zoom",
      id: "z",
    });
    const texts = [made(normalizeTextOverlay, { id: "t", start: 0, end: 1 })];
    const text = { ...base, texts, tab: "text", selected: { kind: "text" as const, id: "t" } };
    expect(overlayView(overlayStateOf(text))).toMatchObject({ kind: "handles", targets: { text: "t" } });
    expect(overlayView(overlayStateOf({ ...text, sectionPreview: { id: "s", local: 0 } }))).toEqual({ kind: "none" });
  });
});
