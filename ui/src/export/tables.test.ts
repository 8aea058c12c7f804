import { describe, expect, it } from "vitest";
import { chooseEncoder, encoderCandidates } from "./candidates";
import { nativeExportSize } from "./nativeSize";
import { exportBitrate, h264LevelCandidates } from "./quality";
import { formatRemaining, timingSummary } from "./timing";

describe("exportBitrate", () => {
  it.each([
    ["good", 1920, 1080, 60, 14_929_920],
    ["high", 1920, 1080, 60, 27_371_520],
    ["ultra", 1920, 1080, 60, 44_789_760],
    ["good", 1280, 720, 30, 8_000_000],
    ["high", 1280, 720, 30, 12_000_000],
    ["ultra", 1280, 720, 30, 20_000_000],
    ["high", 2232, 1256, 60, 37_004_774],
    // The cap.
    ["ultra", 7680, 4320, 60, 300_000_000],
  ] as const)("%s %dx%d at %d fps is %d bit/s", (quality, w, h, fps, want) => {
    expect(exportBitrate(quality, w, h, fps)).toBe(want);
  });
});

describe("h264LevelCandidates", () => {
  it.each([
    [1920, 1080, 60, 27_371_520, ["2a", "32", "33"]],
    [1920, 1080, 30, 13_685_760, ["28", "2a", "32"]],
    // Level 4's 25 Mbit/s is too little for the 60 fps rate.
    [1920, 1080, 30, 27_371_520, ["2a", "32", "33"]],
    [3840, 2160, 60, 109_486_080, ["34", "3c", "3d"]],
    [2560, 1440, 60, 48_660_480, ["33", "34", "3c"]],
    // Nothing holds it: the last level alone.
    [16384, 16384, 60, 1e9, ["3e"]],
  ])("%dx%d at %d fps, %d bit/s", (w, h, rate, bitrate, want) => {
    expect(h264LevelCandidates(w, h, rate, bitrate)).toEqual(want);
  });
});

describe("encoder candidates", () => {
  const codecs = (w: number, h: number, fps: number, bitrate: number) =>
    encoderCandidates({ width: w, height: h, bitrate, fps }).map((c) => [
      c.config.codec,
      c.config.framerate,
      c.hardware,
      c.config.latencyMode,
    ]);

  it("1080p60 high: hardware High and Main at 60, then the same six ids at 30 fps rate control, then software, Constrained Baseline last", () => {
    const ids = ["2a", "32", "33"];
    const hw = (rate: number) => ["6400", "4d00"].flatMap((p) => ids.map((l) => [`avc1.${p}${l}`, rate, true, "quality"]));
    const sw = ["6400", "4d00", "42e0"].flatMap((p) => ids.map((l) => [`avc1.${p}${l}`, 60, false, "quality"]));
    expect(codecs(1920, 1080, 60, 27_371_520)).toEqual([...hw(60), ...hw(30), ...sw]);
  });

  it("1440p60 high takes levels for the frames it really gets, at the half rate too", () => {
    const list = encoderCandidates({ width: 2560, height: 1440, bitrate: 48_660_480, fps: 60 });
    const half = list.filter((c) => c.hardware && c.config.framerate === 30);
    expect(half.slice(0, 3).map((c) => c.config.codec)).toEqual(["avc1.640033", "avc1.640034", "avc1.64003c"]);
    expect(half[0].note).toBe("hardware encoder (rate control at 30 fps)");
  });

  it("720p30 good: only full-rate hardware candidates, then software ones", () => {
    const list = encoderCandidates({ width: 1280, height: 720, bitrate: 8_000_000, fps: 30 });
    expect(list.filter((c) => c.hardware).every((c) => c.config.framerate === 30)).toBe(true);
    expect(list.map((c) => c.note)).toEqual([
      ...Array(6).fill("hardware encoder"),
      ...Array(6).fill("software encoder"),
      ...Array(3).fill("software encoder (Constrained Baseline)"),
    ]);
    expect(list[0].config).toMatchObject({
      width: 1280,
      height: 720,
      bitrate: 8_000_000,
      avc: { format: "annexb" },
      hardwareAcceleration: "prefer-hardware",
    });
    expect(list[6].config.hardwareAcceleration).toBeUndefined();
  });

  it("chooses the first supported; rejected queries count as unsupported; none supported fails", async () => {
    const list = encoderCandidates({ width: 1920, height: 1080, bitrate: 27_371_520, fps: 60 });
    const asked: string[] = [];
    // An engine that encodes only Constrained Baseline, and throws on some strings.
    const baselineOnly = async (c: VideoEncoderConfig) => {
      asked.push(c.codec);
      if (c.codec.startsWith("avc1.4d")) throw new Error("unknown codec");
      return { supported: c.codec.startsWith("avc1.42e0") && !c.hardwareAcceleration };
    };
    const chosen = await chooseEncoder(list, baselineOnly);
    expect(chosen.config.codec).toBe("avc1.42e02a");
    expect(chosen.note).toBe("software encoder (Constrained Baseline)");
    expect(asked).toHaveLength(list.length - 2);
    await expect(chooseEncoder(list, async () => ({ supported: false }))).rejects.toThrow(
      "No supported H.264 encoder configuration found.",
    );
  });
});

describe("nativeExportSize", () => {
  it.each([
    [1920, 1080, 16 / 9, 0.07, { w: 2232, h: 1256, exact: true }],
    [1920, 1080, 16 / 9, 0, { w: 1920, h: 1080, exact: true }],
    [1920, 1080, 9 / 16, 0.07, { w: 2234, h: 3970, exact: true }],
    // No usable aspect: 16:9.
    [1920, 1080, Number.NaN, 0, { w: 1920, h: 1080, exact: true }],
    // Too large to fit under the 4320 cap.
    [7680, 4320, 16 / 9, 0.2, { w: 7680, h: 4320, exact: false }],
  ])("%dx%d at aspect %f, padding %f", (w, h, aspect, padding, want) => {
    expect(nativeExportSize(w, h, aspect, padding)).toEqual(want);
  });

  it("padding above 0.45 is taken as 0.45", () => {
    expect(nativeExportSize(640, 360, 16 / 9, 0.9)).toEqual(nativeExportSize(640, 360, 16 / 9, 0.45));
  });
});

describe("timing texts", () => {
  it("phase split as whole percentages, empty when nothing was timed", () => {
    expect(timingSummary({ decode: 1.2, compose: 6.1, capture: 0.9, encoder: 1.8 })).toBe(
      "decode 12% · compose 61% · capture 9% · encoder 18%",
    );
    expect(timingSummary({ decode: 0, compose: 0, capture: 0, encoder: 0 })).toBe("");
  });

  it.each([
    [65, "1:05"],
    [0.4, "0:00"],
    [-3, "0:00"],
    [59.6, "1:00"],
    [3600, "60:00"],
  ])("%f s left reads %s", (s, want) => {
    expect(formatRemaining(s)).toBe(want);
  });
});
