import { describe, expect, it } from "vitest";
import { normalizeBlurRegion } from "./elements/blur";
import { normalizeCamera3DBlock, presetPoses } from "./elements/camera3d";
import { normalizeClip } from "./elements/clip";
import { effectBaseDefaults, effectKinds, normalizeEffect } from "./elements/effect";
import { normalizePopOut } from "./elements/popOut";
import { normalizeSection } from "./elements/section";
import { normalizeTextOverlay } from "./elements/textOverlay";
import { normalizeWebcamSegment } from "./elements/webcamSegment";
import { normalizeZoomBlock } from "./elements/zoom";

const normalizers = [
  normalizeZoomBlock,
  normalizeBlurRegion,
  normalizeCamera3DBlock,
  normalizePopOut,
  normalizeTextOverlay,
  normalizeSection,
];

describe("element rejection", () => {
  it.each([[null], ["z1"], [[{ id: "a" }]], [{ id: 7 }], [{}]])("drops %j in every list", (v) => {
    for (const normalize of normalizers) expect(normalize(v)).toBeNull();
    expect(normalizeEffect(v)).toBeNull();
    expect(normalizeClip(v)).toBeNull();
  });

  it("accepts any element with a text id and completes it", () => {
    expect(normalizeBlurRegion({ id: "b", w: "wide", strength: 0.9 })).toEqual({
      id: "b",
      start: 0,
      end: 1,
      x: 0.3,
      y: 0.3,
      w: 0.4,
      h: 0.25,
      strength: 0.9,
      feather: 0.35,
    });
    expect(normalizePopOut({ id: "p", ease: "bouncy", keepSource: 0 })).toMatchObject({
      ease: "spring",
      keepSource: true,
      tx: 0.5,
    });
  });
});

describe("normalizeClip", () => {
  it.each([
    [{ id: "a", start: 2, end: 2.005 }, null],
    [
      { id: "b", start: 2, end: 3, speed: 20 },
      { id: "b", start: 2, end: 3, speed: 8 },
    ],
    [
      { id: "c", start: 2, end: 3, speed: -1 },
      { id: "c", start: 2, end: 3, speed: 1 },
    ],
    [
      { id: "d", start: 2, end: 3, speed: 0.1 },
      { id: "d", start: 2, end: 3, speed: 0.2 },
    ],
    [
      { id: "e", end: 3, speed: "2" },
      { id: "e", start: 0, end: 3, speed: 1 },
    ],
    [{ id: "f", start: 3 }, null],
  ])("reads %j as %j", (v, want) => {
    expect(normalizeClip(v)).toEqual(want);
  });
});

describe("normalizeZoomBlock", () => {
  it("keeps the ten earliest key points, sorted, and clamps t", () => {
    const ts = [0.9, 0.1, 1.4, 0.5, 0.3, 0.7, 0.2, 0.8, 0.05, 0.6, 0.4, 0.95];
    const z = normalizeZoomBlock({ id: "z", keys: ts.map((t) => ({ t, cx: t })) });
    expect(z?.keys?.map((k) => k.t)).toEqual([0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9]);
    const y = normalizeZoomBlock({ id: "y", keys: [{ t: 1.4 }, { t: -2, scale: "x" }] });
    expect(y?.keys).toEqual([
      { t: 0, cx: 0.5, cy: 0.5, scale: 1.8 },
      { t: 1, cx: 0.5, cy: 0.5, scale: 1.8 },
    ]);
  });

  it("writes no optional key it does not have", () => {
    const z = normalizeZoomBlock({ id: "z", keys: [{ t: 0.2 }, "x", 3], transition: "slow", mode: "pull", path: "hop" });
    expect(z).toEqual({ id: "z", start: 0, end: 1, scale: 1.8, cx: 0.5, cy: 0.5, follow: false, path: "hop" });
    expect(Object.keys(z ?? {})).not.toContain("keys");
    expect(normalizeZoomBlock({ id: "z", transition: 0.4, mode: "push", follow: null })).toMatchObject({
      transition: 0.4,
      mode: "push",
      follow: false,
    });
  });
});

describe("normalizeCamera3DBlock", () => {
  it("reads the older tilt form as a custom move", () => {
    const c = normalizeCamera3DBlock({ id: "m", tiltX: 5, speed: 1, dollyDir: "in", zoom: 1 });
    expect(c).toMatchObject({
      preset: "custom",
      float: 0.2,
      from: { rx: 5, ry: -14, rz: 0, x: 0, y: 0, scale: 0.92 },
      to: { rx: 5, ry: -14, scale: 1.08 },
    });
    const moved = normalizeCamera3DBlock({ id: "n", tiltY: 4, moveX: 1, moveY: -2, dollyDir: "out", preset: "orbit" });
    expect(moved?.from).toEqual({ rx: 10, ry: 4, rz: 0, x: -0.075, y: 0.15, scale: 1.04 });
    expect(moved?.to).toEqual({ rx: 10, ry: 4, rz: 0, x: 0.075, y: -0.15, scale: 0.96 });
  });

  it("keeps the older form's poses finite however large its factors", () => {
    const c = normalizeCamera3DBlock({ id: "m", tiltX: 1, zoom: 1e308, speed: 1e308, dollyDir: "in", moveX: 1e308 });
    expect(c?.to.scale).toBe(1);
    expect(c?.to.x).toBe(0);
    expect(c?.from.rx).toBe(1);
    const zero = normalizeCamera3DBlock({ id: "z", tiltX: -0, zoom: 0, speed: 20, dollyDir: "in", moveX: -1 });
    expect(Object.values(zero?.from ?? {}).some((n) => Object.is(n, -0))).toBe(false);
    expect(Object.values(zero?.to ?? {}).some((n) => Object.is(n, -0))).toBe(false);
  });

  it("gives a custom move without poses the tilt-in poses", () => {
    const c = normalizeCamera3DBlock({ id: "m", preset: "custom" });
    expect(c).toMatchObject({ preset: "custom", float: 0.25, ...withoutFloat(presetPoses("tilt-in")) });
    expect(normalizeCamera3DBlock({ id: "m", preset: "warp" })?.from).toEqual(presetPoses("tilt-in").from);
  });

  it("fills stored poses field by field from the preset's", () => {
    const c = normalizeCamera3DBlock({ id: "m", preset: "custom", from: { rx: 3 }, float: 0.5 });
    expect(c?.from).toEqual({ rx: 3, ry: -14, rz: 0, x: 0, y: 0, scale: 1 });
    expect(c?.to).toEqual({ rx: 10, ry: -14, rz: 0, x: 0, y: 0, scale: 1 });
    expect(c?.float).toBe(0.5);
    const orbit = normalizeCamera3DBlock({ id: "o", preset: "orbit", to: { ry: "x" } });
    expect(orbit?.to).toEqual({ rx: 6, ry: 18, rz: 0, x: 0, y: 0, scale: 1 });
  });

  it("uses the preset's poses for a plain preset move", () => {
    const c = normalizeCamera3DBlock({ id: "m", preset: "hero-rise", ease: "bouncy", fullFrame: "yes" });
    expect(c).toMatchObject({ ease: "cinematic", fullFrame: "yes", from: { rx: 30, ry: -20, y: 0.16, scale: 0.8 } });
  });
});

function withoutFloat(p: ReturnType<typeof presetPoses>) {
  return { from: p.from, to: p.to };
}

describe("normalizeEffect", () => {
  it("knows exactly the 38 kinds", () => {
    expect(new Set(effectKinds).size).toBe(38);
    for (const kind of effectKinds) expect(normalizeEffect({ id: "e", kind })?.kind).toBe(kind);
    expect(normalizeEffect({ id: "e", kind: "sparkle" })).toBeNull();
    expect(normalizeEffect({ id: "e", kind: "Arrow" })).toBeNull();
  });

  it("carries every field whatever the kind, repaired to the defaults", () => {
    const e = normalizeEffect({ id: "e", kind: "grain", side: "up", shape: "hex", anchor: "middle", count: "3", extra: 1 });
    expect(e).toEqual({
      ...effectBaseDefaults,
      id: "e",
      kind: "grain",
      start: 0,
      end: 1,
      shape: "hex",
    });
  });
});

describe("normalizeTextOverlay", () => {
  it.each([
    ["font", "serif", "serif"],
    ["font", "comic", "manrope"],
    ["align", "justify", "center"],
    ["gradient", "radial", "none"],
    ["gradient", "vertical", "vertical"],
    ["animOut", "same", "same"],
    ["anim", "anything", "anything"],
    ["weight", "bold", 800],
    ["idle", "shimmer", "shimmer"],
  ])("reads %s stored as %j as %j", (key, stored, want) => {
    expect(normalizeTextOverlay({ id: "t", [key]: stored })?.[key as "font"]).toBe(want);
  });
});

describe("normalizeSection", () => {
  it.each([
    ["duration", 0.1, 0.5],
    ["duration", "long", 3],
    ["heads", ["A"], ["A", "After"]],
    ["heads", [1, "B", "C"], ["Before", "B"]],
    ["heads", "A", ["Before", "After"]],
    ["bg", "anim:aurora", "theme"],
    ["bg", "#112233", "#112233"],
    ["mode", "Overlay", "between"],
    ["kind", "chat", "chat"],
    ["kind", "poll", "title"],
    ["title", undefined, ""],
    ["items", ["a", 2, "b"], ["a", "b"]],
    ["mediaFit", "contain", "contain"],
  ])("reads %s stored as %j as %j", (key, stored, want) => {
    expect(normalizeSection({ id: "s", [key]: stored })?.[key as "bg"]).toEqual(want);
  });

  it("rebuilds stat, chart and media from their stored objects", () => {
    const s = normalizeSection({
      id: "s",
      stat: { value: "9", suffix: "%", countUp: false },
      chart: { type: "pie", series: [{ label: "A", value: 2, color: "#f00" }, 5, { value: "x", color: 1 }] },
      media: [{ file: "rec.media-1.png", kind: "video" }, { file: 3 }, { file: "b.jpg", kind: "gif", caption: "B" }],
    });
    expect(s?.stat).toEqual({ value: 100, prefix: "", suffix: "%", label: "", decimals: 0, countUp: false });
    expect(s?.chart).toEqual({
      type: "pie",
      series: [
        { label: "A", value: 2, color: "#f00" },
        { label: "", value: 0 },
      ],
      title: "",
      showValues: true,
      unit: "",
    });
    expect(s?.media).toEqual([
      { file: "rec.media-1.png", kind: "video", caption: "" },
      { file: "b.jpg", kind: "image", caption: "B" },
    ]);
  });
});

describe("normalizeWebcamSegment", () => {
  it.each([
    [{ id: "w", start: 1, end: 1.005 }, false],
    [{ id: "w", start: 1 }, false],
    [{ id: "w", start: 1, end: 2 }, true],
  ])("keeps %j: %s", (v, kept) => {
    expect(normalizeWebcamSegment(v) !== null).toBe(kept);
  });

  it("reads the segment's look as a webcam style", () => {
    const w = normalizeWebcamSegment({ id: "w", end: 3, style: { shape: "square", motion: "spin" }, transition: "wipe" });
    expect(w).toMatchObject({ transition: "cut", transitionDur: 0.45, outro: false });
    expect(w?.style).toMatchObject({ shape: "square", motion: "none", size: 0.22 });
  });
});
