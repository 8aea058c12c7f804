import { describe, expect, it } from "vitest";
import { fallbackNote } from "./fallbacks";
import type { ExportFallback } from "./types";

describe("fallbackNote", () => {
  it.each<[string, ExportFallback[], string]>([
    ["nothing", [], ""],
    ["one font", [{ kind: "font", what: "800 40px Manrope" }], "1 font missing: 800 40px Manrope"],
    [
      "several of each kind, in a fixed order",
      [
        { kind: "seek", what: "webcam" },
        { kind: "blur", what: "3.20 s" },
        { kind: "font", what: "a" },
        { kind: "seek", what: "clip.webm" },
        { kind: "picture", what: "img:/p/bg.png" },
        { kind: "font", what: "b" },
      ],
      "2 fonts missing: a, b · 1 picture not ready: img:/p/bg.png · 2 videos seeked instead of decoded: webcam, clip.webm · 1 privacy blur covered instead of drawn, first at: 3.20 s",
    ],
  ])("%s", (_, fallbacks, note) => {
    expect(fallbackNote(fallbacks)).toBe(note);
  });
});
