import { describe, expect, it } from "vitest";
import { cardStyles, sectionDecos, sectionFrames, sectionOverlays, titleStyles } from "./elements/section";
import {
  cardStyleRows,
  chartColours,
  decorationColours,
  sectionBackgroundKind,
  sectionDecorations,
  sectionEntrances,
  sectionFrameRows,
  sectionPatterns,
  sectionTheme,
  sectionThemes,
  sectionTransitions,
  titleStyleRows,
} from "./sectionLooks";

const keys = (rows: readonly { key: string }[]) => rows.map((r) => r.key);

describe("section catalogues", () => {
  it.each([
    ["themes", keys(sectionThemes), ["ink", "paper", "cobalt", "forest", "sunset", "aurora", "dusk", "mono"]],
    ["patterns", keys(sectionPatterns), ["none", "vignette", "dots", "grid", "noise", "rays", "stripes"]],
    ["decorations", keys(sectionDecorations), ["none", "blobs", "rings", "confetti", "particles", "bubbles", "shapes"]],
    ["entrances", keys(sectionEntrances), ["fade", "rise", "pop", "slide", "typewriter", "letters", "blur", "wipe"]],
    ["transitions", keys(sectionTransitions), ["none", "fade", "slide", "wipe", "zoom", "blur"]],
    ["frames", keys(sectionFrameRows), ["none", "line", "corners", "mat"]],
    ["title styles", keys(titleStyleRows), ["solid", "gradient", "outline"]],
    ["card styles", keys(cardStyleRows), ["glass", "frosted", "solid", "outline"]],
  ])("%s come in the panel's order", (_name, got, want) => {
    expect(got).toEqual(want);
  });

  // The reader keeps only keys it knows; a catalogue row it would drop could never be chosen.
  it.each([
    ["patterns", keys(sectionPatterns), sectionOverlays],
    ["decorations", keys(sectionDecorations), sectionDecos],
    ["frames", keys(sectionFrameRows), sectionFrames],
    ["title styles", keys(titleStyleRows), titleStyles],
    ["card styles", keys(cardStyleRows), cardStyles],
  ])("%s hold exactly the keys the reader keeps", (_name, got, stored) => {
    expect([...got].sort()).toEqual([...stored].sort());
  });

  it("labels read as the panel shows them", () => {
    expect(sectionThemes.map((t) => t.label)).toEqual([
      "Graphite",
      "Light",
      "Indigo",
      "Forest",
      "Sunset",
      "Aurora",
      "Dusk",
      "Mono",
    ]);
    expect(sectionPatterns.find((p) => p.key === "noise")!.label).toBe("Grain");
    expect(sectionEntrances.find((p) => p.key === "typewriter")!.label).toBe("Type");
    expect(sectionTransitions[0].label).toBe("Cut");
  });

  it("an unknown theme key takes Graphite", () => {
    expect(sectionTheme("mono").label).toBe("Mono");
    expect(sectionTheme("nope")).toBe(sectionThemes[0]);
    expect(sectionTheme("")).toBe(sectionThemes[0]);
  });

  it("colour lists", () => {
    expect(chartColours).toHaveLength(8);
    expect(chartColours[3]).toBe("#ff375f");
    expect(decorationColours).toHaveLength(6);
    expect(decorationColours.at(-1)).toBe("#ff9f0a");
  });

  it.each([
    ["theme", "theme"],
    ["inherit", "project"],
    ["#ff0000", "solid"],
    ["sunset", "gradient"],
    ["image", "picture"],
    ["video", "video"],
  ])("background %s is the panel's %s", (bg, kind) => {
    expect(sectionBackgroundKind(bg)).toBe(kind);
  });
});
