// The catalogues a text overlay is made from: looks (a label and a patch of fields), entrances,
// motions while on screen and exit modes, each in the order the Text panel lists them.
import type { TextOverlayFields, textAnimOuts, textIdles } from "./textOverlay";

export type TextLookPatch = Partial<TextOverlayFields>;

export interface TextLook {
  key: string;
  label: string;
  patch: Readonly<TextLookPatch>;
}

// A look clears the outline unless it draws one, so swapping looks never keeps a stray stroke.
const look = (key: string, label: string, patch: TextLookPatch): TextLook => ({ key, label, patch: { outline: 0, ...patch } });
const plate = (bg: string, bgOpacity: number, bgRadius: number): TextLookPatch => ({ bg, bgOpacity, bgRadius });

export const textLooks: readonly TextLook[] = [
  look("title", "Title", { size: 0.11, weight: 800, color: "#ffffff", bg: "none", anim: "rise", font: "manrope", shadow: 0.6 }),
  look("subtitle", "Subtitle", {
    size: 0.05,
    weight: 600,
    color: "#ffffff",
    bg: "none",
    anim: "fade",
    font: "manrope",
    shadow: 0.4,
  }),
  look("pill", "Pill", { size: 0.045, weight: 800, color: "#ffffff", ...plate("#0a84ff", 1, 1), anim: "pop", shadow: 0.3 }),
  look("lower", "Lower third", {
    size: 0.05,
    weight: 800,
    color: "#ffffff",
    ...plate("#141414", 0.9, 0.3),
    anim: "slide-left",
    x: 0.22,
    y: 0.84,
    align: "left",
  }),
  look("marker", "Marker", { size: 0.07, weight: 800, color: "#1d1d1f", bg: "none", anim: "marker", accent: "#ffd60a" }),
  look("type", "Typewriter", {
    size: 0.06,
    weight: 600,
    color: "#e8ffe0",
    ...plate("#0b0f0a", 0.85, 0.15),
    anim: "typewriter",
    font: "mono",
  }),
  look("big", "Big number", { size: 0.24, weight: 800, color: "#ffffff", bg: "none", anim: "pop", font: "display", shadow: 0.7 }),
  look("quote", "Quote", { size: 0.06, weight: 500, color: "#ffffff", bg: "none", anim: "words", font: "serif", maxWidth: 0.6 }),
  look("glitch", "Glitch", {
    size: 0.09,
    weight: 800,
    color: "#ffffff",
    bg: "none",
    anim: "glitch",
    font: "condensed",
    uppercase: true,
    letterSpacing: 0.06,
  }),
  look("wave", "Wave", { size: 0.08, weight: 800, color: "#ffd60a", bg: "none", anim: "wave", font: "rounded" }),
  look("outline", "Outline", {
    size: 0.1,
    weight: 800,
    color: "#ffffff",
    bg: "none",
    anim: "letters",
    font: "display",
    outline: 0.6,
    outlineColor: "#141414",
    uppercase: true,
  }),
  look("caption", "Caption", { size: 0.04, weight: 700, color: "#ffffff", ...plate("#141414", 0.75, 0.4), anim: "fade", y: 0.9 }),
  look("neon", "Neon", {
    size: 0.09,
    weight: 800,
    color: "#ffffff",
    bg: "none",
    anim: "blur",
    font: "display",
    glow: 0.8,
    glowColor: "#f472b6",
    shadow: 0,
    idle: "pulse",
  }),
  look("gradient", "Gradient", {
    size: 0.11,
    weight: 800,
    color: "#0a84ff",
    bg: "none",
    anim: "rise",
    font: "manrope",
    color2: "#bf5af2",
    gradient: "horizontal",
    shadow: 0.4,
    idle: "shimmer",
  }),
  look("tag", "Tag", {
    size: 0.035,
    weight: 800,
    color: "#141414",
    ...plate("#ffffff", 1, 0.25),
    anim: "drop",
    bgBorder: 0.6,
    bgBorderColor: "#141414",
    shadow: 0.2,
    uppercase: true,
    letterSpacing: 0.08,
  }),
  look("handwrite", "Hand", {
    size: 0.08,
    weight: 500,
    color: "#ffffff",
    bg: "none",
    anim: "letters",
    font: "serif",
    italic: true,
    underline: true,
    shadow: 0.4,
  }),
];

/** The look of that key, or undefined for a key outside the catalogue. */
export function textLook(key: string): TextLook | undefined {
  return textLooks.find((l) => l.key === key);
}

export interface TextEntrance {
  key: string;
  label: string;
}

export const textEntrances: readonly TextEntrance[] = [
  { key: "none", label: "None" },
  { key: "fade", label: "Fade" },
  { key: "rise", label: "Rise" },
  { key: "drop", label: "Drop" },
  { key: "slide-left", label: "Slide ←" },
  { key: "slide-right", label: "Slide →" },
  { key: "pop", label: "Pop" },
  { key: "typewriter", label: "Type" },
  { key: "letters", label: "Letters" },
  { key: "words", label: "Words" },
  { key: "blur", label: "Blur" },
  { key: "marker", label: "Marker" },
  { key: "flip", label: "Flip" },
  { key: "glitch", label: "Glitch" },
  { key: "wave", label: "Wave" },
];

export interface TextMotion {
  key: (typeof textIdles)[number];
  label: string;
  hint: string;
}

export const textMotions: readonly TextMotion[] = [
  { key: "none", label: "Still", hint: "No motion once it has landed." },
  { key: "float", label: "Float", hint: "A slow drift up and down." },
  { key: "pulse", label: "Pulse", hint: "A gentle heartbeat scale." },
  { key: "shimmer", label: "Shimmer", hint: "A light sweeps across the letters." },
];

export interface TextExit {
  key: (typeof textAnimOuts)[number];
  label: string;
  /** Empty when the label says it all. */
  hint: string;
}

export const textExits: readonly TextExit[] = [
  { key: "same", label: "Mirror", hint: "Plays the entrance backwards" },
  { key: "fade", label: "Fade", hint: "" },
  { key: "none", label: "Cut", hint: "" },
];
