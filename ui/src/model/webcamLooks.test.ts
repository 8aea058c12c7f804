import { describe, expect, it } from "vitest";
import { webcamTransitions } from "./elements/webcamSegment";
import { applyWebcamLook, isGradeLook, webcamLooks, webcamShapeCatalogue, webcamTransitionCatalogue } from "./webcamLooks";
import { defaultWebcamStyle, normalizeWebcamStyle, type WebcamStyle } from "./webcamStyle";

const GRADE = ["grayscale", "brightness", "contrast", "saturation", "hue", "soften"] as const;
const look = (key: string) => webcamLooks.find((l) => l.key === key)!;

// An edited look far from every patch: a free, tilted, graded bubble with a tag.
const edited: WebcamStyle = {
  ...defaultWebcamStyle(),
  free: true,
  rotate: 12,
  size: 0.4,
  label: "Mira",
  grayscale: 0.5,
  brightness: 0.9,
  contrast: 1.3,
  saturation: 0.7,
  hue: 20,
  soften: 0.6,
  camZoom: 1.8,
};

describe("the camera panel's catalogues", () => {
  it("six shapes and three entrances in panel order, keyed as the model stores them", () => {
    expect(webcamShapeCatalogue.map((s) => `${s.key}:${s.label}`)).toEqual([
      "circle:Circle",
      "rounded:Rounded",
      "square:Square",
      "pill:Pill",
      "hex:Hexagon",
      "diamond:Diamond",
    ]);
    expect(webcamTransitionCatalogue.map((t) => t.key)).toEqual([...webcamTransitions]);
    expect(webcamTransitionCatalogue.every((t) => t.hint.length > 0)).toBe(true);
  });

  it("twelve looks with unique keys, three of them grade looks", () => {
    expect(webcamLooks).toHaveLength(12);
    expect(new Set(webcamLooks.map((l) => l.key)).size).toBe(12);
    expect(webcamLooks.filter(isGradeLook).map((l) => l.key)).toEqual(["mono", "warm", "clean"]);
  });

  it.each(webcamLooks.filter((l) => !isGradeLook(l)).map((l) => [l.key]))("%s keeps the edited grade and framing", (key) => {
    const s = applyWebcamLook(edited, look(key));
    for (const f of GRADE) expect(s[f]).toBe(edited[f]);
    expect(s.camZoom).toBe(1.8);
  });

  it.each(webcamLooks.filter(isGradeLook).map((l) => [l.key]))("%s changes only the feed and its outline", (key) => {
    const s = applyWebcamLook(edited, look(key));
    for (const f of ["mode", "position", "free", "size", "rotate", "shape", "label"] as const) expect(s[f]).toBe(edited[f]);
  });

  it.each<[string, Partial<WebcamStyle>]>([
    ["corner", { mode: "bubble", shape: "circle", position: "br", free: false, size: 0.22, rotate: 0, label: "" }],
    ["polaroid", { shape: "square", rotate: -6, borderWidth: 0.8, shadowStrength: 0.8, label: "Mira", labelPos: "below" }],
    [
      "neon",
      { shape: "hex", borderStyle: "gradient", borderColor: "#ffd640", borderColor2: "#f472b6", backdropColor: "#f472b6" },
    ],
    ["stack", { mode: "split", splitSide: "bottom", splitRatio: 0.32, border: false }],
    ["full", { mode: "full", fit: "cover", vignette: 0.25 }],
    ["focus", { position: "mc", size: 0.5, backdrop: "ring", screenDim: 0.45, screenBlur: 0.6 }],
    ["clean", { grayscale: 0, brightness: 1, contrast: 1, saturation: 1, hue: 0, soften: 0, vignette: 0 }],
  ])("%s lays its patch over the edited look", (key, want) => {
    expect(applyWebcamLook(edited, look(key))).toMatchObject(want);
    expect(edited.rotate).toBe(12);
  });

  it("every look's result reads back unchanged through the normaliser", () => {
    for (const l of webcamLooks) {
      const s = applyWebcamLook(defaultWebcamStyle(), l);
      expect(normalizeWebcamStyle(JSON.parse(JSON.stringify(s)))).toEqual(s);
    }
  });
});
