import { describe, expect, it } from "vitest";
import { fontCatalogue } from "../../model/fonts";
import { neutralAnim, unitModeOf } from "./anim";
import { fakeContext } from "./fakeContext";
import { fontSpec } from "./font";
import { fillGlowText, fillSpacedText } from "./glow";
import { roundRectPath } from "./path";
import { wrapText } from "./wrap";

const stack = (key: string) => fontCatalogue.find((f) => f.key === key)!.css;

describe("fontSpec", () => {
  it.each([
    [800, 86.4, "manrope", false, `800 86.4px ${stack("manrope")}`],
    [600, 40, "no-such-font", false, `600 40.0px ${stack("manrope")}`],
    [650.4, 12.25, "mono", true, `italic 650 12.3px ${stack("mono")}`],
    [400, 20, "rounded", false, `400 20.0px ${stack("nunito")}`],
    [700, 9.96, "condensed", false, `700 10.0px ${stack("condensed")}`],
  ])("%f %f %s italic=%s", (weight, size, key, italic, want) => {
    expect(fontSpec(weight, size, key, italic)).toBe(want);
  });
});

describe("wrapText", () => {
  // Every code point is 10 px wide.
  it.each([
    ["one two three", 70, ["one two", "three"]],
    ["one\n\ntwo", 100, ["one", "", "two"]],
    ["one\r\ntwo", 100, ["one", "two"]],
    ["a".repeat(40), 10, ["a".repeat(40)]],
    ["ab   cd\t ef", 50, ["ab cd", "ef"]],
    ["   ", 50, [""]],
    ["", 50, [""]],
    ["x verylongword y", 30, ["x", "verylongword", "y"]],
  ])("%j at %i px", (text, maxWidth, want) => {
    expect(wrapText(fakeContext().ctx, text, maxWidth)).toEqual(want);
  });
});

describe("fillGlowText", () => {
  it("with glow, shadow and outline 0 is one plain fill without shadow", () => {
    const f = fakeContext();
    fillGlowText(f.ctx, "Hi", 5, 6, "#ff0000", 0, "#ffffff", 0, 40);
    expect(f.calls.map((c) => [c.op, c.args])).toEqual([["fillText", ["Hi", 5, 6]]]);
    expect(f.calls[0].state).toMatchObject({ fillStyle: "#ff0000", shadowColor: "transparent" });
  });

  it("draws glow twice inside save/restore, then the shadowed stroke, then the fill without shadow", () => {
    const f = fakeContext();
    f.ctx.shadowOffsetX = 3;
    fillGlowText(f.ctx, "Hi", 0, 0, "#ffffff", 1, "#112233", 1, 100, "#000000", 1, "#ffd640");
    expect(f.calls.map((c) => c.op)).toEqual(["fillText", "fillText", "strokeText", "fillText"]);
    const [glow1, glow2, stroke, fill] = f.calls.map((c) => c.state);
    expect(glow1).toEqual(glow2);
    expect(glow1).toMatchObject({
      shadowColor: "rgba(255,214,64,0.9)",
      shadowBlur: 95,
      shadowOffsetY: 0,
      fillStyle: "rgba(255,214,64,0.35)",
    });
    expect(stroke).toMatchObject({
      shadowColor: "rgba(0,0,0,0.7)",
      shadowBlur: 35,
      shadowOffsetY: 6,
      shadowOffsetX: 3,
      lineJoin: "round",
      lineWidth: 16,
      strokeStyle: "#112233",
    });
    expect(fill).toMatchObject({ shadowColor: "transparent", fillStyle: "#ffffff" });
    // The state it leaves, as its callers expect: not restored, shadow colour transparent.
    expect(f.depth()).toBe(0);
    expect(f.state()).toMatchObject({ shadowColor: "transparent", lineJoin: "round", lineWidth: 16, shadowBlur: 35 });
  });

  it.each([
    [0.3, 0.3, 40, 1.92, 4.2, 0.72],
    [0.02, 0.011, 10, 1, 0.0385, 0.0066],
  ])("outline %f and shadow %f at %i px", (outline, shadow, size, lineWidth, blur, offsetY) => {
    const f = fakeContext();
    fillGlowText(f.ctx, "A", 0, 0, "#fff", outline, "#000", shadow, size);
    const stroke = f.calls.find((c) => c.op === "strokeText")!.state;
    expect(stroke.lineWidth).toBeCloseTo(lineWidth, 9);
    expect(stroke.shadowBlur).toBeCloseTo(blur, 9);
    expect(stroke.shadowOffsetY).toBeCloseTo(offsetY, 9);
  });
});

describe("fillSpacedText", () => {
  const drawn = (text: string, spacing: number) => {
    const f = fakeContext();
    fillSpacedText(f.ctx, text, 100, 20, spacing, "#fff", 0, "#000", 0, 30);
    return f.calls.filter((c) => c.op === "fillText").map((c) => [c.args[0], c.args[1]]);
  };

  it.each([
    ["a long line of text", 0.005, [["a long line of text", 100]]],
    [
      "ab",
      4,
      [
        ["a", 100],
        ["b", 114],
      ],
    ],
    [
      "abc",
      -3,
      [
        ["a", 100],
        ["b", 107],
        ["c", 114],
      ],
    ],
    ["a", 8, [["a", 100]]],
    ["😀", 8, [["😀", 100]]],
    [
      "a😀b",
      2,
      [
        ["a", 100],
        ["😀", 112],
        ["b", 124],
      ],
    ],
  ])("%j with spacing %f", (text, spacing, want) => {
    expect(drawn(text, spacing)).toEqual(want);
  });
});

describe("roundRectPath", () => {
  const radiusOf = (w: number, h: number, r: number) => {
    const f = fakeContext();
    roundRectPath(f.ctx, 10, 20, w, h, r);
    const arcs = f.calls.filter((c) => c.op === "arcTo");
    expect(arcs).toHaveLength(4);
    expect(f.calls[0].op).toBe("beginPath");
    expect(f.calls.at(-1)!.op).toBe("closePath");
    return { start: f.calls[1].args, radii: arcs.map((c) => c.args[4]) };
  };

  it.each([
    [20, 10, 50, 5],
    [100, 60, 8, 8],
    [100, 60, 0, 0],
    [-20, 10, 4, 0],
    [20, -10, 4, 0],
    [20, 10, -4, 0],
    [Number.NaN, 10, 4, 0],
    [20, 10, Number.NaN, 0],
    [20, 10, Number.POSITIVE_INFINITY, 5],
  ])("%f × %f with radius %f uses %f", (w, h, r, want) => {
    const { start, radii } = radiusOf(w, h, r);
    expect(radii).toEqual([want, want, want, want]);
    expect(start).toEqual([10 + want, 20]);
  });
});

describe("animation units", () => {
  it.each([
    ["letters", "letter"],
    ["typewriter", "letter"],
    ["wave", "letter"],
    ["words", "word"],
    ["fade", "all"],
    ["", "all"],
    ["Letters", "all"],
  ])("%s splits by %s", (anim, mode) => {
    expect(unitModeOf(anim)).toBe(mode);
  });

  it("the neutral state changes nothing and is fresh on every call", () => {
    const a = neutralAnim();
    expect(a).toEqual({ alpha: 1, dx: 0, dy: 0, scale: 1, rot: 0, blur: 0 });
    a.alpha = 0;
    expect(neutralAnim().alpha).toBe(1);
  });
});
