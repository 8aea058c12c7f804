import { describe, expect, it } from "vitest";
import { hexToHsv, hexToRgb, hsvToHex, hsvToRgb, rgbToHex, rgbToHsv } from "./color";

describe("hex parsing and printing", () => {
  it.each([
    ["#ff00aa", [255, 0, 170]],
    ["FF00AA", [255, 0, 170]],
    ["  #1d1D1f ", [29, 29, 31]],
    ["#000000", [0, 0, 0]],
  ])("hexToRgb(%j)", (text, rgb) => {
    expect(hexToRgb(text)).toEqual(rgb);
  });

  it.each(["#fff", "ff00a", "#ff00aag", "##ff00aa", "", "red", "#ff 00aa"])("hexToRgb(%j) is null", (text) => {
    expect(hexToRgb(text)).toBeNull();
  });

  it.each([
    [[255, 0, 170], "#ff00aa"],
    [[254.5, 0.4, 169.6], "#ff00aa"],
    [[300, -20, 16], "#ff0010"],
    [[Number.NaN, 0, 0], "#000000"],
  ])("rgbToHex(%j) rounds and clamps", (rgb, hex) => {
    expect(rgbToHex(rgb[0], rgb[1], rgb[2])).toBe(hex);
  });
});

describe("hsv", () => {
  it.each([
    [
      [255, 0, 0],
      [0, 1, 1],
    ],
    [
      [0, 255, 0],
      [120, 1, 1],
    ],
    [
      [0, 0, 255],
      [240, 1, 1],
    ],
    [
      [255, 0, 170],
      [320, 1, 1],
    ],
    [
      [128, 128, 128],
      [0, 0, 128 / 255],
    ],
    [
      [0, 0, 0],
      [0, 0, 0],
    ],
    [
      [255, 255, 255],
      [0, 0, 1],
    ],
  ])("rgbToHsv(%j)", (rgb, hsv) => {
    const [h, s, v] = rgbToHsv(rgb[0], rgb[1], rgb[2]);
    expect(h).toBeCloseTo(hsv[0], 6);
    expect(s).toBeCloseTo(hsv[1], 6);
    expect(v).toBeCloseTo(hsv[2], 6);
  });

  it.each([
    [0, [255, 0, 0]],
    [60, [255, 255, 0]],
    [120, [0, 255, 0]],
    [180, [0, 255, 255]],
    [240, [0, 0, 255]],
    [300, [255, 0, 255]],
    [360, [255, 0, 0]],
    [359.9, [255, 0, 0.425]],
  ])("hsvToRgb at hue %d walks the six sectors", (h, rgb) => {
    const out = hsvToRgb(h, 1, 1);
    out.forEach((c, i) => expect(c).toBeCloseTo(rgb[i], 1));
  });

  it("round-trips every colour of a coarse cube through hsv", () => {
    const steps = [0, 1, 17, 64, 127, 128, 200, 254, 255];
    for (const r of steps)
      for (const g of steps)
        for (const b of steps) {
          const hex = rgbToHex(r, g, b);
          expect(hsvToHex(...hexToHsv(hex))).toBe(hex);
        }
  });
});
