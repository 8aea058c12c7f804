import { describe, expect, it } from "vitest";
import {
  anchorX,
  contrastColour,
  formatNumber,
  fract,
  hashB,
  isLightPalette,
  mixColour,
  mod,
  parseNumberText,
  sectionFont,
  seriesColour,
  splitFields,
  type SectionPalette,
} from "./util";

const palette: SectionPalette = { key: "ink", bg: "#1c1c1e", text: "#f5f5f7", dim: "#98989d", accent: "#123456", card: "x" };

describe("numbers", () => {
  it.each([
    [1234567.891, 2, "1,234,567.89"],
    [87, 0, "87"],
    [1.5, 7, "1.5000"],
    [-1234.5, 1, "-1,234.5"],
    [999.996, 2, "1,000.00"],
    [12, -3, "12"],
    [Number.NaN, 1, "0.0"],
  ])("formatNumber(%f, %f) is %s", (value, decimals, want) => {
    expect(formatNumber(value, decimals)).toBe(want);
  });

  it.each([
    ["$1.2M", { prefix: "$", value: 1.2, suffix: "M", decimals: 1 }],
    ["87%", { prefix: "", value: 87, suffix: "%", decimals: 0 }],
    ["2.4x", { prefix: "", value: 2.4, suffix: "x", decimals: 1 }],
    ["12k", { prefix: "", value: 12, suffix: "k", decimals: 0 }],
    ["-3.5°", { prefix: "", value: -3.5, suffix: "°", decimals: 1 }],
    ["\u22123.5°", { prefix: "\u2212", value: 3.5, suffix: "°", decimals: 1 }],
    ["  1,234,567.25 users ", { prefix: "", value: 1234567.25, suffix: " users", decimals: 2 }],
    ["3.14159", { prefix: "", value: 3.14159, suffix: "", decimals: 3 }],
    [" no digits ", { prefix: "", value: 0, suffix: "no digits", decimals: 0 }],
    ["", { prefix: "", value: 0, suffix: "", decimals: 0 }],
  ])("parseNumberText(%j)", (text, want) => {
    expect(parseNumberText(text)).toEqual(want);
  });
});

describe("colours", () => {
  it.each([
    ["#ffd60a", "#141414"],
    ["#0a84ff", "#ffffff"],
    ["#FFFFFF", "#141414"],
    ["#000000", "#ffffff"],
    ["white", "#141414"],
    ["#fff", "#141414"],
  ])("contrastColour(%s) is %s", (colour, want) => {
    expect(contrastColour(colour)).toBe(want);
  });

  it.each([
    ["#1d1d1f", true],
    ["#f5f5f7", false],
    ["rgb(0,0,0)", false],
  ])("a palette with text %s is light: %s", (text, light) => {
    expect(isLightPalette({ ...palette, text })).toBe(light);
  });

  it.each([
    ["#000000", "#ffffff", 0.5, "#808080"],
    ["#0A84FF", "#ffffff", 0, "#0a84ff"],
    ["#102030", "#302010", 1, "#302010"],
    ["red", "#ffffff", 0.5, "red"],
    ["#000000", "blue", 0.5, "#000000"],
  ])("mixColour(%s, %s, %f) is %s", (a, b, f, want) => {
    expect(mixColour(a, b, f)).toBe(want);
  });

  it.each([
    [{ label: "a", value: 1, color: "#abcdef" }, 0, "#abcdef"],
    [{ label: "a", value: 1 }, 0, "#123456"],
    [{ label: "a", value: 1 }, 1, "#30d158"],
    [{ label: "a", value: 1 }, 9, "#30d158"],
    [{ label: "a", value: 1 }, 8, "#0a84ff"],
  ])("seriesColour(%j, %i)", (point, index, want) => {
    expect(seriesColour(point, index, palette)).toBe(want);
  });
});

describe("text helpers", () => {
  it.each([
    ["⚡ | Fast | Renders in real time", ["⚡", "Fast", "Renders in real time"]],
    ["no fields", ["no fields"]],
    ["a||b ", ["a", "", "b"]],
  ])("splitFields(%j)", (line, want) => {
    expect(splitFields(line)).toEqual(want);
  });

  it.each([
    ["left", 100],
    ["right", 900],
    ["center", 500],
    ["anything", 500],
  ])("anchorX at %s", (align, want) => {
    expect(anchorX(1000, align)).toBe(want);
  });

  // The canvas ignores a font text with a weight outside 1–1000 or a negative size and keeps the old font.
  it.each([
    [700, 40, /^700 40\.0px "Manrope"/],
    [0, 40, /^1 40\.0px /],
    [1500, 40, /^1000 40\.0px /],
    [700, -5, /^700 0\.0px /],
    [Number.NaN, Number.NaN, /^400 0\.0px /],
  ])("sectionFont(%f, %f)", (weight, size, want) => {
    expect(sectionFont(weight, size, "manrope")).toMatch(want);
  });
});

describe("noise", () => {
  it("hashB is the fractional part for negative sines too, and stays in [0, 1)", () => {
    let negatives = 0;
    for (let x = -300; x < 300; x += 0.71) {
      if (Math.sin(127.1 * x + 311.7) < 0) negatives++;
      const v = hashB(x);
      expect(v).toBeGreaterThanOrEqual(0);
      expect(v).toBeLessThan(1);
    }
    expect(negatives).toBeGreaterThan(100);
    const raw = Math.sin(127.1 * 2 + 311.7) * 43758.5453;
    expect(hashB(2)).toBeCloseTo(raw - Math.floor(raw), 9);
  });

  it.each([
    [2.25, 1, 0.25],
    [-0.25, 1, 0.75],
    [-2.2, 1.1, 0],
    [-0.5, 1.1, 0.6],
  ])("mod(%f, %f) is %f", (x, m, want) => {
    expect(mod(x, m)).toBeCloseTo(want, 9);
  });

  it("fract of a negative value", () => {
    expect(fract(-1.25)).toBeCloseTo(0.75, 12);
  });
});
