import { describe, expect, it } from "vitest";
import { defaultWebcamStyle, type WebcamStyle } from "../../../model/webcamStyle";
import { drawRecorded } from "../../../testing/recordingContext";
import type { WebcamFrame } from "../../types";
import { drawWebcamImage, webcamCrop, webcamFilter } from "./feed";

const look = (patch: Partial<WebcamStyle> = {}): WebcamStyle => ({ ...defaultWebcamStyle(), ...patch });
const frame: WebcamFrame = { source: {} as CanvasImageSource, width: 1280, height: 720 };

describe("the feed's crop", () => {
  it.each<[string, Partial<WebcamStyle>, number, { sx: number; sy: number; sw: number; sh: number }]>([
    ["a square target takes the centre, full height", {}, 1, { sx: 280, sy: 0, sw: 720, sh: 720 }],
    ["pan −0.5 reaches the frame's left edge", { camPanX: -0.5 }, 1, { sx: 0, sy: 0, sw: 720, sh: 720 }],
    ["pan 0.5 its right edge", { camPanX: 0.5 }, 1, { sx: 560, sy: 0, sw: 720, sh: 720 }],
    ["pan beyond an edge stops there", { camPanX: -3 }, 1, { sx: 0, sy: 0, sw: 720, sh: 720 }],
    ["a tall target takes the full height", {}, 0.5, { sx: 460, sy: 0, sw: 360, sh: 720 }],
    ["a wide target takes the full width", {}, 4, { sx: 0, sy: 200, sw: 1280, sh: 320 }],
    [
      "the feed's own aspect at zoom 2, panned left: the left half",
      { camZoom: 2, camPanX: -0.5 },
      16 / 9,
      { sx: 0, sy: 180, sw: 640, sh: 360 },
    ],
    ["zoom under 1 is 1", { camZoom: 0.5 }, 16 / 9, { sx: 0, sy: 0, sw: 1280, sh: 720 }],
    ["pan up at zoom 2", { camZoom: 2, camPanY: -0.5 }, 16 / 9, { sx: 320, sy: 0, sw: 640, sh: 360 }],
  ])("%s", (_name, patch, aspect, want) => {
    const c = webcamCrop(frame, look(patch), aspect);
    for (const k of ["sx", "sy", "sw", "sh"] as const) expect(c[k]).toBeCloseTo(want[k], 9);
  });
});

describe("the grade as a filter", () => {
  it.each<[string, Partial<WebcamStyle>, number, string]>([
    ["a neutral grade", {}, 200, "none"],
    ["soften needs a size", { soften: 0.5 }, 0, "none"],
    ["soften at a size", { soften: 0.5 }, 200, "blur(1.20px)"],
    [
      "tiny changes are left out",
      { hue: 0.4, grayscale: 0.01, brightness: 1.009, contrast: 0.995, saturation: 1.005 },
      200,
      "none",
    ],
    [
      "every part in order",
      { soften: 0.25, hue: -6.4, grayscale: 1, brightness: 1.05, contrast: 1.15, saturation: 0.5 },
      100,
      "blur(0.30px) hue-rotate(-6deg) grayscale(1.00) brightness(1.05) contrast(1.15) saturate(0.50)",
    ],
  ])("%s", (_name, patch, size, want) => {
    expect(webcamFilter(look(patch), size)).toBe(want);
  });
});

describe("drawing the feed", () => {
  const drawn = (patch: Partial<WebcamStyle>) =>
    drawRecorded((ctx) => drawWebcamImage(ctx, frame, look(patch), { x: 10, y: 20, w: 200, h: 200 }));

  it("mirrored: flipped about the target's right edge", () => {
    const calls = drawn({ mirror: true });
    expect(calls.find((c) => c.name === "translate")?.args).toEqual([210, 20]);
    expect(calls.find((c) => c.name === "scale")?.args).toEqual([-1, 1]);
    expect(calls.find((c) => c.name === "drawImage")?.args.slice(5)).toEqual([0, 0, 200, 200]);
    expect(
      drawn({ mirror: false })
        .find((c) => c.name === "drawImage")
        ?.args.slice(5),
    ).toEqual([10, 20, 200, 200]);
  });

  it("contain letterboxes a pane but never a bubble", () => {
    const pane = drawn({ mode: "split", fit: "contain", mirror: false }).find((c) => c.name === "drawImage");
    expect(pane?.args.slice(1)).toEqual([0, 0, 1280, 720, 10, 63.75, 200, 112.5]);
    const bubble = drawn({ mode: "bubble", fit: "contain", mirror: false }).find((c) => c.name === "drawImage");
    expect(bubble?.args.slice(5)).toEqual([10, 20, 200, 200]);
  });

  it("the vignette covers the whole rect after the feed, without the grade's filter", () => {
    const calls = drawn({ vignette: 0.5, grayscale: 1 });
    const names = calls.map((c) => c.name);
    expect(names.indexOf("createRadialGradient")).toBeGreaterThan(names.indexOf("drawImage"));
    expect(calls.find((c) => c.name === "createRadialGradient")?.args).toEqual([
      110,
      120,
      60,
      110,
      120,
      Math.hypot(200, 200) / 2,
    ]);
    expect(calls.find((c) => c.name === "fillRect")?.args).toEqual([10, 20, 200, 200]);
    const filterWrites = calls.filter((c) => c.name === "filter=").map((c) => c.args[0]);
    expect(filterWrites).toEqual(["grayscale(1.00)"]);
  });
});
