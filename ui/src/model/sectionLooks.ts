// The catalogues a section card draws with and the panel lists: themes, patterns, decorations,
// entrances, transitions, frames, background kinds, title and card styles, chart colours.
// Rows are in the order the panel shows them.

export interface SectionTheme {
  key: string;
  label: string;
  /** A "#rrggbb" colour or a gradient key of the backdrop catalogue. */
  bg: string;
  text: string;
  dim: string;
  accent: string;
  card: string;
}

const theme = (key: string, label: string, bg: string, text: string, dim: string, accent: string, card: string) => ({
  key,
  label,
  bg,
  text,
  dim,
  accent,
  card,
});

export const sectionThemes: readonly SectionTheme[] = [
  theme("ink", "Graphite", "#1c1c1e", "#f5f5f7", "#98989d", "#0a84ff", "rgba(255,255,255,0.07)"),
  theme("paper", "Light", "#f5f5f7", "#1d1d1f", "#6e6e73", "#0071e3", "rgba(0,0,0,0.05)"),
  theme("cobalt", "Indigo", "#1b1c3f", "#ffffff", "#b8b9d9", "#64d2ff", "rgba(255,255,255,0.08)"),
  theme("forest", "Forest", "#0f1f1a", "#eefcf3", "#8fb8a3", "#30d158", "rgba(255,255,255,0.07)"),
  theme("sunset", "Sunset", "sunset", "#ffffff", "#ffe4ec", "#ffffff", "rgba(0,0,0,0.14)"),
  theme("aurora", "Aurora", "aurora", "#ffffff", "#d6d9ff", "#64d2ff", "rgba(0,0,0,0.22)"),
  theme("dusk", "Dusk", "dusk", "#ffffff", "#dfe3f5", "#ff9f0a", "rgba(0,0,0,0.18)"),
  theme("mono", "Mono", "#000000", "#ffffff", "#8e8e93", "#ffffff", "rgba(255,255,255,0.08)"),
];

/** The theme a key names; an unknown key takes the first. */
export function sectionTheme(key: string): SectionTheme {
  return sectionThemes.find((t) => t.key === key) ?? sectionThemes[0];
}

export interface LabelledRow<K extends string = string> {
  key: K;
  label: string;
}

export interface HintedRow<K extends string = string> extends LabelledRow<K> {
  hint: string;
}

export const sectionPatterns: readonly LabelledRow[] = [
  { key: "none", label: "None" },
  { key: "vignette", label: "Vignette" },
  { key: "dots", label: "Dots" },
  { key: "grid", label: "Grid" },
  { key: "noise", label: "Grain" },
  { key: "rays", label: "Rays" },
  { key: "stripes", label: "Stripes" },
];

export const sectionDecorations: readonly HintedRow[] = [
  { key: "none", label: "None", hint: "Just the background." },
  { key: "blobs", label: "Blobs", hint: "Big soft colour blobs drifting." },
  { key: "rings", label: "Rings", hint: "Thin rings expanding from a corner." },
  { key: "confetti", label: "Confetti", hint: "A slow rain of confetti." },
  { key: "particles", label: "Particles", hint: "Tiny lights floating up." },
  { key: "bubbles", label: "Bubbles", hint: "Outlined circles rising." },
  { key: "shapes", label: "Shapes", hint: "Memphis-style triangles, squiggles and dots." },
];

/** The colours decorations use besides the accent. */
export const decorationColours = ["#0a84ff", "#5e5ce6", "#64d2ff", "#bf5af2", "#30d158", "#ff9f0a"] as const;

export const sectionEntrances: readonly LabelledRow[] = [
  { key: "fade", label: "Fade" },
  { key: "rise", label: "Rise" },
  { key: "pop", label: "Pop" },
  { key: "slide", label: "Slide" },
  { key: "typewriter", label: "Type" },
  { key: "letters", label: "Letters" },
  { key: "blur", label: "Blur" },
  { key: "wipe", label: "Wipe" },
];

export const sectionTransitions: readonly LabelledRow[] = [
  { key: "none", label: "Cut" },
  { key: "fade", label: "Fade" },
  { key: "slide", label: "Slide" },
  { key: "wipe", label: "Wipe" },
  { key: "zoom", label: "Zoom" },
  { key: "blur", label: "Blur" },
];

export const sectionFrameRows: readonly LabelledRow[] = [
  { key: "none", label: "None" },
  { key: "line", label: "Line" },
  { key: "corners", label: "Corners" },
  { key: "mat", label: "Mat" },
];

export const sectionBackgroundKinds = ["theme", "project", "solid", "gradient", "picture", "video"] as const;
export type SectionBackgroundKind = (typeof sectionBackgroundKinds)[number];

/** Which of the panel's background kinds a section's `bg` value is. */
export function sectionBackgroundKind(bg: string): SectionBackgroundKind {
  if (bg === "theme") return "theme";
  if (bg === "inherit") return "project";
  if (bg === "image") return "picture";
  if (bg === "video") return "video";
  if (bg.startsWith("#")) return "solid";
  return "gradient";
}

export const titleStyleRows: readonly LabelledRow[] = [
  { key: "solid", label: "Solid" },
  { key: "gradient", label: "Gradient" },
  { key: "outline", label: "Outline" },
];

export const cardStyleRows: readonly HintedRow[] = [
  { key: "glass", label: "Glass", hint: "Translucent with a light edge." },
  { key: "frosted", label: "Frosted", hint: "Blurs whatever is behind it." },
  { key: "solid", label: "Solid", hint: "A flat plate." },
  { key: "outline", label: "Outline", hint: "Just a hairline." },
];

export const chartColours = ["#0a84ff", "#30d158", "#ff9f0a", "#ff375f", "#bf5af2", "#64d2ff", "#5e5ce6", "#ff453a"] as const;
