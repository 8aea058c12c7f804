import { describe, expect, it } from "vitest";
import { nativeExportSize } from "../../export";
import { EXPORT_PREFS_KEY, loadExportPrefs, qualityHint, resolutionHint, resolutionOptions, storeExportPrefs } from "./prefs";

const storage = (text: string | null) => {
  const items = new Map<string, string>();
  if (text !== null) items.set(EXPORT_PREFS_KEY, text);
  return { items, getItem: (k: string) => items.get(k) ?? null, setItem: (k: string, v: string) => void items.set(k, v) };
};

describe("loadExportPrefs", () => {
  it.each([
    ["nothing stored", null, { fps: 60, sharpen: "subtle", quality: "high" }],
    ["a full choice", '{"fps":30,"sharpen":"off","quality":"ultra"}', { fps: 30, sharpen: "off", quality: "ultra" }],
    ["unknown values", '{"fps":24,"quality":"max","sharpen":"crisp"}', { fps: 60, sharpen: "crisp", quality: "high" }],
    [
      "keys of the object prototype",
      '{"quality":"toString","sharpen":"constructor"}',
      { fps: 60, sharpen: "subtle", quality: "high" },
    ],
    ["broken JSON", "{fps:", { fps: 60, sharpen: "subtle", quality: "high" }],
    ["JSON that is no object", "null", { fps: 60, sharpen: "subtle", quality: "high" }],
  ])("%s", (_, text, want) => {
    expect(loadExportPrefs(storage(text))).toEqual(want);
  });

  it("storage that throws gives the defaults, and storing there is ignored", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
    };
    expect(loadExportPrefs(broken)).toEqual({ fps: 60, sharpen: "subtle", quality: "high" });
    expect(() => storeExportPrefs({ fps: 30, sharpen: "off", quality: "good" }, broken)).not.toThrow();
  });

  it("what is stored reads back", () => {
    const s = storage(null);
    storeExportPrefs({ fps: 30, sharpen: "crisp", quality: "good" }, s);
    expect(JSON.parse(s.items.get(EXPORT_PREFS_KEY)!)).toEqual({ fps: 30, sharpen: "crisp", quality: "good" });
    expect(loadExportPrefs(s)).toEqual({ fps: 30, sharpen: "crisp", quality: "good" });
  });
});

describe("resolution list and hints", () => {
  const native = nativeExportSize(1920, 1080, 16 / 9, 0.07);

  it("a padded 1080p picture offers native 1256p, the source, and of the fixed heights only 720", () => {
    expect(resolutionOptions(1080, native)).toEqual([
      { value: "native", label: "Native content — 1256p (sharpest)" },
      { value: "source", label: "Source — 1080p" },
      { value: "720", label: "720p" },
    ]);
    expect(resolutionHint("source", 1080, native)).toBe(
      "Matches the capture, but the padding still shrinks the recording itself to about 86%. Native content avoids that.",
    );
    expect(resolutionHint("native", 1080, native)).toBe(
      "Sized so the recording lands pixel-for-pixel inside its padding — nothing is scaled down.",
    );
    expect(resolutionHint(720, 1080, native)).toBe("Downscaled from 1080p. Fine text will soften.");
  });

  it("without padding the native size is the source: no native entry", () => {
    const none = nativeExportSize(1920, 1080, 16 / 9, 0);
    expect(resolutionOptions(1080, none).map((o) => o.value)).toEqual(["source", "720"]);
  });

  it("a native size that is not exact is not offered; a 4K picture offers every lower height", () => {
    expect(resolutionOptions(1080, { w: 2232, h: 1256, exact: false }).map((o) => o.value)).toEqual(["source", "720"]);
    expect(resolutionOptions(2160, nativeExportSize(3840, 2160, 16 / 9, 0)).map((o) => o.value)).toEqual([
      "source",
      "720",
      "1080",
      "1440",
    ]);
  });

  it.each([
    [
      "high",
      "native",
      60,
      "The usual pick: text stays crisp, files stay reasonable. About 37 Mbps at this size — 265 MB a minute.",
    ],
    [
      "good",
      720,
      30,
      "Smaller files. Fine for talking-head takes and sharing drafts. About 8 Mbps at this size — 57 MB a minute.",
    ],
    [
      "ultra",
      "source",
      30,
      "Everything the encoder can keep. For final cuts and 4K uploads. About 22 Mbps at this size — 160 MB a minute.",
    ],
  ] as const)("quality %s at %s, %d fps", (quality, choice, fps, want) => {
    expect(qualityHint(quality, choice, fps, 1080, native)).toBe(want);
  });
});
