import { describe, expect, it } from "vitest";
import { defaultWebcamStyle, type WebcamStyle } from "../../../model/webcamStyle";
import { blendWebcamStyle, bubbleRect, lerpRect, lookRect, splitLayout } from "./layout";

const look = (patch: Partial<WebcamStyle> = {}): WebcamStyle => ({ ...defaultWebcamStyle(), ...patch });

describe("bubble placement", () => {
  it("size 0.7 of a 1000-pixel card is 700 pixels high; br nudged 0.4 right keeps three quarters on", () => {
    const r = bubbleRect(look({ size: 0.7, offsetX: 0.4 }), 100, 50, 1600, 1000);
    expect(r.h).toBe(700);
    expect(r.w).toBe(700);
    // Snapped to the bottom-right margin (35 px), then held by the quarter rule on the right.
    expect(r.x + r.w - (100 + 1600)).toBeCloseTo(0.25 * 700, 9);
    expect(r.y).toBeCloseTo(50 + 1000 - 35 - 700, 9);
  });

  it.each<[string, Partial<WebcamStyle>, { x: number; y: number; w: number; h: number }]>([
    // Card 0, 0, 1000 × 500: margin 17.5, default bubble 110 high.
    ["top-left", { position: "tl" }, { x: 17.5, y: 17.5, w: 110, h: 110 }],
    ["middle-centre", { position: "mc" }, { x: 445, y: 195, w: 110, h: 110 }],
    ["an unknown cell is centred", { position: "zz" }, { x: 445, y: 195, w: 110, h: 110 }],
    ["free: centred on (fx, fy)", { free: true, fx: 0.5, fy: 0.5, offsetX: 0.3 }, { x: 445, y: 195, w: 110, h: 110 }],
    ["aspect is held to 2.5", { position: "tl", aspect: 9 }, { x: 17.5, y: 17.5, w: 275, h: 110 }],
    ["aspect is held to 0.4", { position: "tl", aspect: 0.1 }, { x: 17.5, y: 17.5, w: 44, h: 110 }],
    ["never under 24 pixels high", { position: "tl", size: 0 }, { x: 17.5, y: 17.5, w: 24, h: 24 }],
    ["a nudge past the top leaves a quarter off", { position: "tl", offsetY: -1 }, { x: 17.5, y: -27.5, w: 110, h: 110 }],
    ["free past the left edge leaves a quarter off", { free: true, fx: -1, fy: 0.5 }, { x: -27.5, y: 195, w: 110, h: 110 }],
  ])("%s", (_name, patch, want) => {
    const r = bubbleRect(look(patch), 0, 0, 1000, 500);
    for (const k of ["x", "y", "w", "h"] as const) expect(r[k]).toBeCloseTo(want[k], 9);
  });
});

describe("split layout", () => {
  const area = { x: 10, y: 20, w: 1000, h: 600 };
  // minSide 500, gap 0.02 → 10 px.
  it.each<[string, Partial<WebcamStyle>, { x: number; y: number; w: number; h: number }[]]>([
    [
      "right",
      { splitSide: "right" },
      [
        { x: 614, y: 20, w: 396, h: 600 },
        { x: 10, y: 20, w: 594, h: 600 },
      ],
    ],
    [
      "left",
      { splitSide: "left" },
      [
        { x: 10, y: 20, w: 396, h: 600 },
        { x: 416, y: 20, w: 594, h: 600 },
      ],
    ],
    [
      "top",
      { splitSide: "top", splitRatio: 0.5 },
      [
        { x: 10, y: 20, w: 1000, h: 295 },
        { x: 10, y: 325, w: 1000, h: 295 },
      ],
    ],
    [
      "bottom",
      { splitSide: "bottom", splitRatio: 0.5 },
      [
        { x: 10, y: 325, w: 1000, h: 295 },
        { x: 10, y: 20, w: 1000, h: 295 },
      ],
    ],
    [
      "an unknown side is right",
      { splitSide: 7 },
      [
        { x: 614, y: 20, w: 396, h: 600 },
        { x: 10, y: 20, w: 594, h: 600 },
      ],
    ],
    [
      "share held to 0.8",
      { splitRatio: 0.95 },
      [
        { x: 218, y: 20, w: 792, h: 600 },
        { x: 10, y: 20, w: 198, h: 600 },
      ],
    ],
    [
      "share held to 0.2",
      { splitRatio: 0.05 },
      [
        { x: 812, y: 20, w: 198, h: 600 },
        { x: 10, y: 20, w: 792, h: 600 },
      ],
    ],
    [
      "a negative gap is none",
      { splitGap: -1 },
      [
        { x: 610, y: 20, w: 400, h: 600 },
        { x: 10, y: 20, w: 600, h: 600 },
      ],
    ],
    [
      "a gap wider than the area leaves two empty boxes",
      { splitGap: 3 },
      [
        { x: 1010, y: 20, w: 0, h: 600 },
        { x: 10, y: 20, w: 0, h: 600 },
      ],
    ],
  ])("%s", (_name, patch, [cam, screen]) => {
    const got = splitLayout(look(patch), area, 500);
    for (const k of ["x", "y", "w", "h"] as const) {
      expect(got.cam[k]).toBeCloseTo(cam[k], 9);
      expect(got.screen[k]).toBeCloseTo(screen[k], 9);
    }
  });

  it("a look's rectangle: the bubble in the base, the pane in the area, the base for full", () => {
    const base = { x: 100, y: 100, w: 800, h: 400 };
    expect(lookRect(look({ position: "tl" }), base, area, 500)).toEqual({ x: 114, y: 114, w: 88, h: 88 });
    expect(lookRect(look({ mode: "split" }), base, area, 500)).toEqual(splitLayout(look(), area, 500).cam);
    expect(lookRect(look({ mode: "full" }), base, area, 500)).toEqual(base);
  });
});

describe("blending two looks", () => {
  const a = look({
    size: 0.2,
    rotate: -10,
    grayscale: 0,
    border: true,
    borderColor: "#ff0000",
    backdrop: "none",
    shape: "circle",
  });
  const b = look({ size: 0.4, rotate: 10, grayscale: 1, border: false, borderColor: "#0000ff", backdrop: "glow", shape: "hex" });

  it.each([
    [0, 0.2, -10, 0, true, "#ff0000", "none"],
    [0.25, 0.25, -5, 0.25, true, "#ff0000", "none"],
    [0.4999, 0.29998, -0.002, 0.4999, true, "#ff0000", "none"],
    [0.5, 0.3, 0, 0.5, false, "#0000ff", "glow"],
    [1, 0.4, 10, 1, false, "#0000ff", "glow"],
  ])("at k %f", (k, size, rotate, grayscale, border, colour, backdrop) => {
    const s = blendWebcamStyle(a, b, k);
    expect(s.size).toBeCloseTo(size, 9);
    expect(s.rotate).toBeCloseTo(rotate, 9);
    expect(s.grayscale).toBeCloseTo(grayscale, 9);
    expect([s.border, s.borderColor, s.backdrop]).toEqual([border, colour, backdrop]);
    // Everything else is the incoming look's.
    expect(s.shape).toBe("hex");
  });

  it("a missing number reads as its default and the looks are not changed", () => {
    const partial = { ...a } as Partial<WebcamStyle>;
    delete partial.aspect;
    const s = blendWebcamStyle(partial as WebcamStyle, look({ aspect: 2 }), 0.5);
    expect(s.aspect).toBe(1.5);
    expect(a.size).toBe(0.2);
  });

  it("lerpRect moves every side", () => {
    expect(lerpRect({ x: 0, y: 0, w: 10, h: 20 }, { x: 10, y: -10, w: 30, h: 0 }, 0.25)).toEqual({
      x: 2.5,
      y: -2.5,
      w: 15,
      h: 15,
    });
  });
});
