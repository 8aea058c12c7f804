import { describe, expect, it } from "vitest";
import { drawRecorded } from "../../testing/recordingContext";
import {
  backgroundKind,
  backgroundPayload,
  clipFileOf,
  drawBackground,
  drawVideoBackdrop,
  gradientCatalogue,
  gradientSwatchCss,
  grainLevels,
  imageBlurRadius,
  solidCatalogue,
  videoBlurRadius,
} from "./background";
import { testEnv } from "../../testing/renderEnv";

describe("background values", () => {
  it.each([
    ["video", "video", ""],
    ["vid:a.mp4", "clip", "a.mp4"],
    ["vid:", "clip", ""],
    ["img:/x", "image", ""],
    ["#fff", "solid", ""],
    ["nope", "gradient", ""],
    // The tests run in order: a value that merely contains "video" is a gradient key.
    ["videos", "gradient", ""],
  ])("%s is a %s backdrop (clip file %j)", (value, kind, clip) => {
    expect(backgroundKind(value)).toBe(kind);
    expect(clipFileOf(value)).toBe(clip);
  });

  it("the image payload is the path after the prefix", () => {
    expect(backgroundPayload("img:/home/a/b c.png")).toBe("/home/a/b c.png");
  });

  it("the catalogues hold 25 gradients and 20 solids, unique keys, blob opacity defaulting to 0.85", () => {
    expect(gradientCatalogue).toHaveLength(25);
    expect(new Set(gradientCatalogue.map((r) => r.key)).size).toBe(25);
    expect(solidCatalogue).toHaveLength(20);
    expect(new Set(solidCatalogue.map((r) => r.key)).size).toBe(20);
    expect(gradientSwatchCss(gradientCatalogue.find((r) => r.key === "moss")!)).toBe(
      "radial-gradient(circle at 10.0% 42.0%, rgba(159,212,106,0.850) 0%, rgba(159,212,106,0.468) 31.5%, " +
        "rgba(159,212,106,0.128) 56.0%, rgba(159,212,106,0.000) 70.0%), linear-gradient(160deg, #1e2c27, #0f1b17)",
    );
    expect(gradientSwatchCss(gradientCatalogue.find((r) => r.key === "none")!)).toBe("linear-gradient(135deg, #000000, #000000)");
  });
});

describe("grain tile", () => {
  it("is the top byte of the 32-bit LCG, one step per pixel", () => {
    let state = 2654435769n;
    const want: number[] = [];
    for (let i = 0; i < 4096; i++) {
      state = (state * 1664525n + 1013904223n) % 2n ** 32n;
      want.push(Number(state >> 24n));
    }
    expect([...grainLevels()]).toEqual(want);
  });
});

describe("blur thresholds", () => {
  it.each([
    [0.01, 1920, 1080, 0],
    [0.011, 1000, 1000, 0.66],
    [1, 1920, 1080, 64.8],
  ])("a picture with blur %s on %s × %s is blurred by %s px", (blur, w, h, r) => {
    expect(imageBlurRadius(blur, w, h)).toBeCloseTo(r, 6);
  });

  it.each([
    [0.004, 1920, 1080, 0],
    [0.01, 1920, 1080, 0.324],
  ])("a video backdrop with blur %s on %s × %s is blurred by %s px", (blur, w, h, r) => {
    expect(videoBlurRadius(blur, w, h)).toBeCloseTo(r, 6);
  });

  it("blur 1 on a 1920 × 1080 picture draws it 162 px larger on each side", () => {
    const { env } = testEnv({ width: 1920, height: 1080 });
    const calls = drawRecorded((ctx) => drawBackground(ctx, 1920, 1080, "img:/x", env, 1, 0));
    expect(calls.find((c) => c.name === "filter=")?.args[0]).toBe("blur(64.8px)");
    expect(calls.find((c) => c.name === "drawImage")?.args.slice(1)).toEqual([-162, -162, 1920 + 324, 1080 + 324]);
  });

  it("dim is capped at 0.85 and ignored at 0.0005", () => {
    const { env } = testEnv();
    const fills = (dim: number) =>
      drawRecorded((ctx) => drawBackground(ctx, 64, 36, "img:/x", env, 0, dim))
        .filter((c) => c.name === "fillStyle=")
        .map((c) => c.args[0]);
    expect(fills(0.9)).toEqual(["#141414", "rgba(0,0,0,0.850)"]);
    expect(fills(0.0005)).toEqual(["#141414"]);
  });

  it("zoom below 1 draws the video as zoom 1 does", () => {
    const { env, work } = testEnv();
    const source = { source: {} as CanvasImageSource, width: 320, height: 90 };
    const drawn = (zoom: number) => {
      drawRecorded((ctx) => drawVideoBackdrop(ctx, 64, 36, source, env, zoom, 0, 0));
      return work
        .get("backdrop")!
        .calls.filter((c) => c.name === "drawImage")
        .at(-1)!
        .args.slice(1);
    };
    expect(drawn(0.5)).toEqual(drawn(1));
    expect(drawn(2)).not.toEqual(drawn(1));
  });
});

describe("every backdrop leaves the context as found", () => {
  const values = ["flame", "none", "nope", "#fff", "#123456", "img:/x", "img:/missing", "video", "vid:a.mp4"];
  it.each(values.flatMap((bg) => [[bg, 64, 36] as const, [bg, 1, 1] as const]))("%s at %s × %s", (bg, w, h) => {
    const { env, work } = testEnv();
    drawRecorded((ctx) => drawBackground(ctx, w, h, bg, env, 0.5, 0.5));
    drawRecorded((ctx) =>
      drawVideoBackdrop(ctx, w, h, { source: {} as CanvasImageSource, width: 0, height: 0 }, env, 1.35, 1, 0.5),
    );
    work.get("backdrop")!.expectRestored();
  });
});
