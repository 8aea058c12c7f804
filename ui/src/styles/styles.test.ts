import { existsSync, readFileSync, readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const here = dirname(fileURLToPath(import.meta.url));
const read = (name: string) => readFileSync(join(here, name), "utf8");
const require = createRequire(import.meta.url);

interface Face {
  family: string;
  weight: string;
  display: string;
  urls: string[];
  range: string;
}

function fontFaces(css: string): Face[] {
  return [...css.matchAll(/@font-face\s*{([^}]*)}/g)].map(([, body]) => {
    const prop = (name: string) => new RegExp(`${name}:\\s*([^;]+);`).exec(body)?.[1].trim() ?? "";
    return {
      family: prop("font-family").replace(/"/g, ""),
      weight: prop("font-weight"),
      display: prop("font-display"),
      urls: [...prop("src").matchAll(/url\("([^"]+)"\)/g)].map((m) => m[1]),
      range: prop("unicode-range"),
    };
  });
}

const families = [
  {
    family: "Manrope",
    pkg: "manrope",
    weights: ["400", "500", "600", "700", "800"],
    subsets: ["cyrillic-ext", "cyrillic", "greek", "vietnamese", "latin-ext", "latin"],
  },
  {
    family: "Nunito",
    pkg: "nunito",
    weights: ["400", "700", "800"],
    subsets: ["cyrillic-ext", "cyrillic", "vietnamese", "latin-ext", "latin"],
  },
];

describe("font faces", () => {
  const faces = fontFaces(read("fonts.css"));

  it("declares 45 faces, one per family, weight and subset", () => {
    expect(faces).toHaveLength(45);
    const keys = new Set(faces.map((f) => `${f.family} ${f.weight} ${f.urls[0]}`));
    expect(keys.size).toBe(45);
  });

  for (const { family, pkg, weights, subsets } of families) {
    const unicode = JSON.parse(readFileSync(require.resolve(`@fontsource/${pkg}/unicode.json`), "utf8")) as Record<
      string,
      string
    >;
    for (const weight of weights)
      for (const subset of subsets) {
        it(`${family} ${weight} ${subset}: woff2 then woff, swap, the subset's range, the right inlining`, () => {
          const base = `@fontsource/${pkg}/files/${pkg}-${subset}-${weight}-normal`;
          const face = faces.find((f) => f.family === family && f.weight === weight && f.urls[0]?.startsWith(base + "."));
          expect(face).toBeDefined();
          // Only the tiny Manrope cyrillic-ext faces travel inside the sheet; the asset table names every other file.
          const query = pkg === "manrope" && subset === "cyrillic-ext" ? "?inline" : "?no-inline";
          expect(face!.urls).toEqual([`${base}.woff2${query}`, `${base}.woff${query}`]);
          expect(face!.display).toBe("swap");
          expect(face!.range).toBe(unicode[subset]);
          for (const url of face!.urls) expect(existsSync(require.resolve(url.replace(/\?.*$/, "")))).toBe(true);
        });
      }
  }
});

describe("style sheet", () => {
  const sheets = readdirSync(here).filter((f) => f.endsWith(".css") && f !== "index.css");

  it("imports every part of itself from its entry", () => {
    const imported = [...read("index.css").matchAll(/@import\s+"\.\/([^"]+)"/g)].map((m) => m[1]);
    expect(imported.sort()).toEqual([...sheets].sort());
  });

  // The desktop web view is a Chromium 102 core: none of these exist there.
  it.each(sheets)("%s uses nothing newer than Chromium 102", (name) => {
    const css = read(name).replace(/\/\*[\s\S]*?\*\//g, "");
    expect(css).not.toMatch(/:has\(|@container|container-type|color-mix\(|&/);
    // A rule inside a rule's block is nesting (keyframes blocks are the allowed exception).
    const withoutKeyframes = css.replace(/@keyframes[^{]*{(?:[^{}]*{[^{}]*})*[^{}]*}/g, "");
    expect(withoutKeyframes).not.toMatch(/{[^}]*{/);
  });

  it("gives every dark token a light value", () => {
    const tokens = read("tokens.css");
    const block = (selector: string) => {
      const start = tokens.indexOf(selector);
      return tokens.slice(start, tokens.indexOf("}", start));
    };
    const names = (text: string) => new Set([...text.matchAll(/(--[\w-]+):/g)].map((m) => m[1]));
    const light = names(block(":root"));
    const dark = names(block('[data-theme="dark"]'));
    expect(dark.size).toBeGreaterThan(30);
    for (const name of dark) expect(light.has(name), name).toBe(true);
  });
});
