import { existsSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { fontCatalogue } from "../model/fonts";
import { STAND_INS, standInSources } from "./fonts";

const uiRoot = join(import.meta.dirname, "..", "..");

describe("stand-in fonts", () => {
  const sources = standInSources();

  it("registers the exact family names the font stacks name first", () => {
    expect(STAND_INS.map((s) => s.family)).toEqual([
      "Segoe UI",
      "Georgia",
      "Cascadia Mono",
      "Consolas",
      "Bahnschrift Condensed",
      "Segoe UI Emoji",
    ]);
    const stacks = fontCatalogue.map((f) => f.css).join(",");
    for (const family of ["Segoe UI", "Georgia", "Cascadia Mono", "Consolas", "Bahnschrift Condensed"])
      expect(stacks).toMatch(new RegExp(`(^|[ ,"])${family}("|,)`));
  });

  it("has a file for every family, weight, style and subset, within the panel's weights", () => {
    for (const { family, weights, italic, unicode } of STAND_INS) {
      const mine = sources.filter((s) => s.family === family);
      expect(mine).toHaveLength(weights.length * (italic ? 2 : 1) * Object.keys(unicode).length);
      for (const w of weights) expect(w >= 300 && w <= 900).toBe(true);
    }
    for (const s of sources) expect(existsSync(join(uiRoot, s.url.replace(/\?.*$/, "")))).toBe(true);
  });

  it("gives every source its subset's range", () => {
    const latin = sources.find(
      (s) => s.family === "Cascadia Mono" && s.weight === 700 && s.style === "italic" && s.url.includes("-latin-700-"),
    );
    expect(latin?.unicodeRange).toMatch(/^U\+0000-00FF,/);
  });

  it("names a missing file instead of registering a face that cannot load", () => {
    expect(() => standInSources([{ ...STAND_INS[1], weights: [900] }])).toThrow(
      /no font file gelasio-.*-900-normal\.woff2 for Georgia/,
    );
  });
});
