import { describe, expect, it } from "vitest";
import { defaultStyle, frameKeys, type FrameKey, type ProjectStyle } from "../../model/style";
import { drawRecorded } from "../../testing/recordingContext";
import {
  drawFrameBacking,
  drawWindowFrame,
  frameCatalogue,
  frameInsets,
  frameLooks,
  frameOuterRadius,
  isLightFrame,
  isLookActive,
  tabLabel,
  type FrameStyle,
} from "./frame";

function style(patch: Partial<FrameStyle> = {}): FrameStyle {
  return { ...defaultStyle(), ...patch };
}

describe("frame catalogue", () => {
  it("labels every frame key, in the model's order", () => {
    expect(frameCatalogue.map((r) => r.key)).toEqual([...frameKeys]);
    expect(frameCatalogue.find((r) => r.key === "laptop")?.label).toBe("MacBook");
    expect(frameCatalogue.find((r) => r.key === "deck")?.label).toBe("Stack");
  });
});

describe("frameInsets", () => {
  // A 1920 × 540 canvas: s = 0.5. [frame, frameWidth, title, top, bottom, side]
  const table: [FrameKey, number, string, number, number, number][] = [
    ["none", 0.4, "", 0, 0, 0],
    ["mac", 0.4, "", 17, 0, 0],
    ["windows", 0.4, "", 17, 0, 0],
    ["terminal", 0.4, "", 17, 0, 0],
    ["browser", 0.4, "", 23, 0, 0],
    ["tabs", 0.4, "", 37, 0, 0],
    ["strip", 0.4, "a", 0, 21, 0],
    ["laptop", 0.4, "", 8, 23, 8],
    ["tablet", 0.4, "", 12, 12, 12],
    ["monitor", 0.4, "", 5, 18, 5],
    ["mat", -0.2, "", 7, 7, 7],
    ["mat", 1.4, "", 29, 29, 29],
    ["mat", 1.4, "Caption", 29, 44, 29],
    ["outline", 1.4, "", 0, 0, 0],
  ];
  it.each(table)("%s (width %s, title %j)", (frame, frameWidth, frameTitle, top, bottom, side) => {
    expect(frameInsets(style({ frame, frameWidth, frameTitle }), 1920, 540)).toEqual({ top, bottom, left: side, right: side });
  });

  it.each([
    ["laptop", 22],
    ["tablet", 22],
    ["mat", 22],
    ["monitor", 18],
    ["mac", 12],
    ["ring", 12],
  ] as const)("the outer radius of %s is %s", (frame, want) => {
    const insets = { top: 1, bottom: 2, left: 10, right: 10 };
    expect(frameOuterRadius(style({ frame }), 12, insets)).toBe(want);
  });
});

describe("frame looks", () => {
  const active = (s: Pick<ProjectStyle, "frame" | "frameTone" | "padding">) =>
    frameLooks.filter((l) => isLookActive(l, s)).map((l) => l.key);
  it.each([
    // Plain's patch sets no padding, so it matches any; Floating only its own.
    [{ frame: "none", frameTone: "auto", padding: 0.06 }, ["plain"]],
    [{ frame: "none", frameTone: "auto", padding: 0.1 }, ["plain", "floating"]],
    [{ frame: "mac", frameTone: "dark", padding: 0.06 }, ["macdark"]],
    [{ frame: "mac", frameTone: "auto", padding: 0.06 }, []],
    // A patch without a tone takes the style's, whatever it is.
    [{ frame: "laptop", frameTone: "dark", padding: 0 }, ["laptop"]],
    [{ frame: "browser", frameTone: "light", padding: 0 }, []],
  ] as const)("%j lights %j", (s, want) => {
    expect(active(s)).toEqual(want);
  });
});

describe("isLightFrame", () => {
  it.each([
    ["auto", "#ffffff", true],
    ["auto", "flame", true],
    ["auto", "white", true],
    ["auto", "midnight", false],
    ["auto", "nope", false],
    ["auto", "img:/x", false],
    ["auto", "video", false],
    ["auto", "vid:a.mp4", false],
    // Not six hex digits: luma 0, so dark even though the colour is white.
    ["auto", "#fff", false],
    ["light", "midnight", true],
    ["dark", "#ffffff", false],
  ] as const)("tone %s on %s is light: %s", (frameTone, background, want) => {
    expect(isLightFrame(style({ frameTone, background }))).toBe(want);
  });
});

describe("tab label", () => {
  it.each([
    ["https://docs.example.com/guide/start", "docs.example.com"],
    ["http://example.com", "example.com"],
    ["example.com/a", "example.com"],
    ["My app", "My app"],
    ["https:///path", "https:///path"],
    ["/only/path", "/only/path"],
  ])("%s shows %s", (title, want) => {
    expect(tabLabel(title)).toBe(want);
  });
});

describe("every frame drawer leaves the context as found", () => {
  const boxes = [
    { name: "64 × 36", w: 64, h: 36, content: { x: 8, y: 6, w: 48, h: 24 } },
    { name: "a 1-pixel content box", w: 64, h: 36, content: { x: 30, y: 18, w: 1, h: 1 } },
  ];
  const cases = frameKeys.flatMap((frame) =>
    boxes.flatMap((box) => [true, false].map((light) => [frame, box.name, light, box] as const)),
  );
  it.each(cases)("%s on %s, light %s", (frame, _name, light, box) => {
    const s = style({ frame, frameTitle: "https://example.com/x", frameWidth: 1.4 });
    const minSide = Math.min(box.w, box.h);
    const insets = frameInsets(s, box.w, box.h);
    const c = box.content;
    const F = {
      x: c.x - insets.left,
      y: c.y - insets.top,
      w: c.w + insets.left + insets.right,
      h: c.h + insets.top + insets.bottom,
    };
    const R = frameOuterRadius(s, 12 * (minSide / 1080), insets);
    const calls = drawRecorded(
      (ctx) => {
        drawFrameBacking(ctx, F, R, s, light, minSide);
        drawWindowFrame(ctx, F, R, insets, s, light, minSide);
      },
      box.w,
      box.h,
    );
    if (frame === "none") expect(calls.filter((k) => /fill|stroke|draw/.test(k.name) && !k.name.endsWith("="))).toEqual([]);
  });
});
