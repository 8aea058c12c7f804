import { describe, expect, it } from "vitest";
import { formatClockTenths, formatTimecode } from "./clock";
import { handleScale, holderSize, previewAspect, previewCanvasSize } from "./size";

describe("previewCanvasSize", () => {
  it.each([
    ["16:9 in 1000 wide at ratio 2", 16 / 9, 1000, 562, 2, { w: 2000, h: 1125 }],
    ["ratio 4 is taken as 3", 16 / 9, 1000, 562, 4, { w: 3000, h: 1688 }],
    ["1200 wide at ratio 3 stops at 3200", 16 / 9, 1200, 675, 3, { w: 3200, h: 1800 }],
    ["a small holder still gets 480", 16 / 9, 100, 56, 1, { w: 480, h: 270 }],
    ["ratio below 1 is taken as 1", 16 / 9, 1000, 562, 0.5, { w: 1000, h: 563 }],
    ["before measuring: 1600 / ratio", 16 / 9, null, null, 2, { w: 1600, h: 900 }],
    ["portrait follows the height", 9 / 16, 400, 711, 2, { w: 800, h: 1422 }],
    ["portrait before measuring: 1400 / ratio", 9 / 16, null, null, 1, { w: 788, h: 1400 }],
    ["a bad aspect is 16:9", Number.NaN, 1000, 562, 1, { w: 1000, h: 563 }],
    ["a bad ratio is 1", 1, 800, 800, Number.NaN, { w: 800, h: 800 }],
  ])("%s", (_, aspect, w, h, dpr, size) => {
    expect(previewCanvasSize(aspect, w, h, dpr)).toEqual(size);
  });
});

describe("holderSize", () => {
  it.each([
    ["fits the width first", 1040, 1000, 16 / 9, { w: 1000, h: 562 }],
    ["shrinks the width when the height overflows", 1040, 440, 16 / 9, { w: 711, h: 400 }],
    ["portrait in a wide area", 1040, 840, 9 / 16, { w: 450, h: 800 }],
    ["never below 60 × 60", 100, 50, 16 / 9, { w: 60, h: 60 }],
    ["no room: nothing", 40, 500, 16 / 9, null],
    ["no height: nothing", 800, 0, 16 / 9, null],
  ])("%s", (_, aw, ah, aspect, size) => {
    expect(holderSize(aw, ah, aspect)).toEqual(size);
  });
});

describe("previewAspect and handleScale", () => {
  const content = { w: 1920, h: 1200 };
  const picture = { w: 1000, h: 1000 };
  it.each([
    ["crop mode shows the content", { kind: "crop" } as const, 16 / 9, 1.6],
    ["an area edit shows the picture", { kind: "area" } as const, 16 / 9, 1],
    ["otherwise the project's", { kind: "none" } as const, 9 / 16, 9 / 16],
    ["an unusable project aspect is 16:9", { kind: "none" } as const, 0, 16 / 9],
  ])("%s", (_, mode, project, aspect) => {
    expect(previewAspect(mode, content, picture, project)).toBeCloseTo(aspect, 12);
  });

  it("is holder pixels per canvas pixel, 1 before measuring", () => {
    expect(handleScale({ w: 1000, h: 562 }, { w: 2000, h: 1125 })).toBe(0.5);
    expect(handleScale(null, { w: 2000, h: 1125 })).toBe(1);
  });
});

describe("transport texts", () => {
  it.each([
    [0, "00:00.0"],
    [65.25, "01:05.3"],
    [59.94, "00:59.9"],
    [59.96, "01:00.0"],
    [119.95, "02:00.0"],
    [3725.4, "62:05.4"],
    [-1, "00:00.0"],
    [Number.NaN, "00:00.0"],
  ])("formatClockTenths(%s) reads %s", (t, text) => {
    expect(formatClockTenths(t)).toBe(text);
  });

  it.each([
    [0, 30, "00:00:00"],
    [31 / 30, 30, "00:01:01"],
    [59.99, 30, "01:00:00"],
    [65.5, 60, "01:05:30"],
    [1.5, 29.97, "00:01:15"],
    [-2, 30, "00:00:00"],
  ])("formatTimecode(%s, %s) reads %s", (t, fps, text) => {
    expect(formatTimecode(t, fps)).toBe(text);
  });
});
