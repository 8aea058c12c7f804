import barlowCondensed from "@fontsource/barlow-condensed/unicode.json";
import gelasio from "@fontsource/gelasio/unicode.json";
import inconsolata from "@fontsource/inconsolata/unicode.json";
import notoColorEmoji from "@fontsource/noto-color-emoji/unicode.json";
import openSans from "@fontsource/open-sans/unicode.json";
import sourceCodePro from "@fontsource/source-code-pro/unicode.json";

// Drawn text must come out the same on every machine, so the families the font stacks name first
// are served by open faces bundled with the page, registered under the stack's own name. The
// weights are the text panel's (300 to 900) where the face has them; the browser synthesises the
// rest. The monospace faces join no programming ligatures ("=>" stays two signs).
export interface StandIn {
  /** The name the font stacks use. */
  family: string;
  /** The @fontsource package that serves it. */
  pkg: string;
  weights: readonly number[];
  italic: boolean;
  /** Unicode range by subset, as the package lists them. */
  unicode: Readonly<Record<string, string>>;
  /** The packaging its files are read in; woff2 unless said. */
  format?: "woff" | "woff2";
}

const PANEL_WEIGHTS = [300, 400, 500, 600, 700, 800, 900];

export const STAND_INS: readonly StandIn[] = [
  { family: "Segoe UI", pkg: "open-sans", weights: [300, 400, 500, 600, 700, 800], italic: true, unicode: openSans },
  { family: "Georgia", pkg: "gelasio", weights: [400, 500, 600, 700], italic: true, unicode: gelasio },
  { family: "Cascadia Mono", pkg: "source-code-pro", weights: PANEL_WEIGHTS, italic: true, unicode: sourceCodePro },
  { family: "Consolas", pkg: "inconsolata", weights: PANEL_WEIGHTS, italic: false, unicode: inconsolata },
  { family: "Bahnschrift Condensed", pkg: "barlow-condensed", weights: PANEL_WEIGHTS, italic: true, unicode: barlowCondensed },
  // Its woff2 files load but draw no ink in Chromium's canvas; the woff files draw in colour.
  { family: "Segoe UI Emoji", pkg: "noto-color-emoji", weights: [400], italic: false, unicode: notoColorEmoji, format: "woff" },
];

// Every file the table can name, as a URL of the built page (relative, so that any build root works).
const FILES = import.meta.glob<string>(
  [
    "../../node_modules/@fontsource/{open-sans,gelasio,source-code-pro,inconsolata,barlow-condensed}/files/*-{300,400,500,600,700,800,900}-{normal,italic}.woff2",
    "../../node_modules/@fontsource/noto-color-emoji/files/*-400-normal.woff",
  ],
  { query: "?url", import: "default", eager: true },
);

export interface FaceSource {
  family: string;
  weight: number;
  style: "normal" | "italic";
  unicodeRange: string;
  url: string;
  format: "woff" | "woff2";
}

/** One source per family, weight, style and subset; throws when the table names a file the packages lack. */
export function standInSources(table: readonly StandIn[] = STAND_INS): FaceSource[] {
  const sources: FaceSource[] = [];
  for (const { family, pkg, weights, italic, unicode, format = "woff2" } of table)
    for (const weight of weights)
      for (const style of italic ? (["normal", "italic"] as const) : (["normal"] as const))
        for (const [subset, unicodeRange] of Object.entries(unicode)) {
          // The emoji face's subsets are numbered "[0]", "[1]", … and its files "…-0-400-normal".
          const name = `${pkg}-${subset.replace(/^\[(\d+)\]$/, "$1")}-${weight}-${style}.${format}`;
          const url = FILES[`../../node_modules/@fontsource/${pkg}/files/${name}`];
          if (url === undefined) throw new Error(`no font file ${name} for ${family}`);
          sources.push({ family, weight, style, unicodeRange, url, format });
        }
  return sources;
}

let registered = false;

// Adds the faces to the page's font set once. A face downloads when text first asks for it;
// whoever draws awaits it first (document.fonts.load) so that no frame falls back.
export function registerStandInFonts(fonts: FontFaceSet = document.fonts): void {
  if (registered) return;
  registered = true;
  for (const s of standInSources())
    fonts.add(
      new FontFace(s.family, `url("${s.url}") format("${s.format}")`, {
        weight: String(s.weight),
        style: s.style,
        unicodeRange: s.unicodeRange,
        display: "swap",
      }),
    );
}
