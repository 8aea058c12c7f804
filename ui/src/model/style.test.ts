import { describe, expect, expectTypeOf, it } from "vitest";
import { normalizeCursorFx } from "./cursorFx";
import { parseProject } from "./project";
import type { StoredValue } from "./guards";
import { defaultStyle, normalizeStyle } from "./style";
import { normalizeWebcamStyle } from "./webcamStyle";

describe("normalizeStyle", () => {
  it("gives every default for a missing or unusable style", () => {
    expect(normalizeStyle(undefined)).toEqual(defaultStyle());
    expect(normalizeStyle([1, 2])).toEqual(defaultStyle());
  });

  it.each([
    ["background", "anim:waves", "flame"],
    ["background", "#102030", "#102030"],
    ["bgDim", "0.5", 0.15],
    ["frame", "Mac", "none"],
    ["frame", "glass", "glass"],
    ["frameTone", "light", "light"],
    ["frameTone", "grey", "auto"],
    ["frameTitle", 3, ""],
    ["cursorStyle", "hand", "hand"],
    ["cursorStyle", "cross", "arrow"],
    ["cursorHideDelay", null, 1.6],
    ["cursorAutoHide", null, true],
    ["cursorAutoHide", 0, 0],
    ["clickColor", "red", "red"],
    // Taken as stored, unless the card could not be drawn with it.
    ["padding", 0.2, 0.2],
    ["padding", 0, 0],
    ["padding", -0.1, 0.07],
    ["padding", 0.5, 0.07],
    ["padding", "0.1", 0.07],
    ["radius", 0, 0],
    ["radius", -4, 16],
    ["shadow", "big", 0.6],
    ["cursorScale", 2.5, 2.5],
    ["cursorScale", 0, 1.6],
    ["cursorScale", -1, 1.6],
  ])("reads %s stored as %j as %j", (key, stored, want) => {
    expect(normalizeStyle({ [key]: stored })[key]).toEqual(want);
  });

  it("turns the ripple on for an older file that only had the click-ripple switch", () => {
    expect(normalizeStyle({ clickRipples: true }).cursorFx.ripple.on).toBe(true);
    expect(normalizeStyle({ clickRipples: "yes" }).cursorFx.ripple.on).toBe(false);
    const stored = { clickRipples: true, cursorFx: { ripple: { on: false, size: 1.5 } } };
    expect(normalizeStyle(stored).cursorFx.ripple).toEqual({ on: false, size: 1.5, double: false });
  });

  it("rebuilds each cursor effect from its own fields only", () => {
    const fx = normalizeCursorFx({ echo: { on: "yes", count: 6, extra: 1 }, halo: 5 }, false);
    expect(fx.echo).toEqual({ on: false, count: 6, spacing: 0.4 });
    expect(fx.halo).toEqual({ on: false, size: 1.2, opacity: 0.6, pulse: false });
    expect(Object.keys(fx)).toHaveLength(10);
  });

  it("lays stored keystroke and follow fields over their defaults", () => {
    const s = normalizeStyle({
      keystrokes: { enabled: true, position: "tl", size: "big", duration: -1, custom: 1 },
      zoomFollow: { intensity: 0.9 },
    });
    expect(s.keystrokes).toMatchObject({ enabled: true, position: "tl", size: 0.055, duration: 1.8, theme: "dark", custom: 1 });
    expect(s.zoomFollow).toEqual({ enabled: false, intensity: 0.9 });
  });

  it("keeps keys it does not know through a read and the next save", () => {
    const text = JSON.stringify({ version: 2, style: { futureGlow: { level: 3 }, bgDim: 0.3 } });
    const first = parseProject(text);
    expect(first?.style.futureGlow).toEqual({ level: 3 });
    const again = parseProject(JSON.stringify(first));
    expect(again?.style.futureGlow).toEqual({ level: 3 });
    expect(again?.style.bgDim).toBe(0.3);
  });

  it("ignores a stored __proto__ key", () => {
    const s = normalizeStyle(JSON.parse('{"__proto__": {"background": "evil"}, "bgDim": 0.2}'));
    expect(Object.getPrototypeOf(s)).toBe(Object.prototype);
    expect(s.bgDim).toBe(0.2);
    expect(Object.keys(s)).not.toContain("__proto__");
  });

  it("gives each new style its own groups", () => {
    const a = defaultStyle();
    const b = defaultStyle();
    a.webcam.size = 0.5;
    a.cursorFx.comet.on = true;
    expect(b.webcam.size).toBe(0.22);
    expect(b.cursorFx.comet.on).toBe(false);
  });
});

describe("fields kept as stored", () => {
  // What a hand edit can leave where a colour or a keystroke setting belongs.
  const stored = {
    cursorColor: 7,
    clickColor: ["#788cff"],
    keystrokes: { enabled: "yes", mode: 3, textStyle: null, theme: { dark: true }, position: false },
    webcam: { borderColor: null, backdropColor: { hex: "#de5527" } },
  };

  it("hold whatever the file holds, through a read and the next save", () => {
    const once = parseProject(JSON.stringify({ version: 2, style: stored }));
    const again = parseProject(JSON.stringify(once));
    for (const s of [once!.style, again!.style]) {
      expect([s.cursorColor, s.clickColor, s.webcam.borderColor, s.webcam.backdropColor]).toEqual([
        7,
        ["#788cff"],
        null,
        { hex: "#de5527" },
      ]);
      expect(s.keystrokes).toMatchObject(stored.keystrokes);
    }
  });

  it("are typed as stored values, so whatever reads them has to check them", () => {
    const s = normalizeStyle(stored);
    expectTypeOf(s.cursorColor).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.clickColor).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.webcam.borderColor).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.webcam.backdropColor).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.keystrokes.enabled).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.keystrokes.mode).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.keystrokes.textStyle).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.keystrokes.theme).toEqualTypeOf<StoredValue>();
    expectTypeOf(s.keystrokes.position).toEqualTypeOf<StoredValue>();
    // The checked ones keep their types.
    expectTypeOf(s.keystrokes.size).toEqualTypeOf<number>();
    expectTypeOf(s.webcam.borderColor2).toEqualTypeOf<string>();
  });
});

describe("normalizeWebcamStyle", () => {
  it.each([
    ["borderStyle", "glow", "glow"],
    ["borderStyle", "dotted", "solid"],
    ["fit", "contain", "contain"],
    ["fit", "fill", "cover"],
    ["labelPos", "inside", "inside"],
    ["labelPos", "above", "below"],
    ["motion", "breathe", "breathe"],
    ["dodge", "hide", "none"],
    ["free", 1, false],
    ["fx", "0.2", 0.85],
    // Taken as stored, unless the bubble could not be drawn with it.
    ["mode", "split", "split"],
    ["mirror", false, false],
    ["size", 0.5, 0.5],
    ["size", -0.2, 0.22],
    ["aspect", 0, 1],
    ["camZoom", "2", 1],
    ["rotate", null, 0],
  ])("reads %s stored as %j as %j", (key, stored, want) => {
    expect(normalizeWebcamStyle({ [key]: stored })[key]).toEqual(want);
  });

  it("is the style of the project's webcam group", () => {
    expect(normalizeStyle({ webcam: { shape: "rounded", fit: "x" } }).webcam).toMatchObject({
      shape: "rounded",
      fit: "cover",
      enabled: true,
    });
  });
});
