// The effect kinds as the panel lists them, the fields a new effect of each kind starts from, and
// the emoji sets of the sticker editor.
import { effectBaseDefaults, type Effect, type EffectFields, type EffectKind } from "./effect";

/** Where an effect is drawn: inside the picture card, over the whole canvas, or as a camera move. */
export type EffectFamily = "region" | "frame" | "camera";

export interface EffectCatalogueRow {
  key: EffectKind;
  label: string;
  hint: string;
  /** The kind acts on a drawn region: adding one starts the region edit. */
  needsRegion: boolean;
  family: EffectFamily;
}

const row = (key: EffectKind, label: string, hint: string, needsRegion: boolean, family: EffectFamily): EffectCatalogueRow => ({
  key,
  label,
  hint,
  needsRegion,
  family,
});

export const effectCatalogue: readonly EffectCatalogueRow[] = [
  row(
    "callout",
    "Callout",
    "A numbered badge with a label and a line drawn onto the spot. Draw the target, drag the label on the preview.",
    true,
    "region",
  ),
  row(
    "tooltip",
    "Tooltip",
    "A card with a title and a few lines that points at a spot. Draw the target, drag the card.",
    true,
    "region",
  ),
  row(
    "arrow",
    "Arrow",
    "An arrow that draws itself onto the spot and keeps nudging at it. Drag the tail on the preview.",
    true,
    "region",
  ),
  row("trace", "Trace", "A light that runs around the region's outline. Great for buttons and cards.", true, "region"),
  row("loupe", "Loupe", "A magnifying lens on the cursor, or parked on a point.", false, "region"),
  row("focus", "Focus", "Depth of field: everything but the region goes soft and a touch darker.", true, "region"),
  row(
    "split",
    "Focus split",
    "The screen slides aside and the region appears blown up next to it. Drag the enlargement anywhere.",
    true,
    "camera",
  ),
  row(
    "reveal",
    "Reveal",
    "Hides a region under pixels, blur or a plate, then clears it with a wipe, iris, dissolve or pop.",
    true,
    "region",
  ),
  row(
    "sticker",
    "Sticker",
    "An emoji, picture or animated GIF that pops in and stays alive. Drag it on the preview.",
    false,
    "frame",
  ),
  row("confetti", "Confetti", "A burst of confetti from a point. Drag the origin on the preview.", false, "frame"),
  row(
    "lowerthird",
    "Lower third",
    "A broadcast-style name plate: accent bar, name and role slide in. Drag it on the preview.",
    false,
    "frame",
  ),
  row("steps", "Steps", 'A "Step 2 of 5" pill with a progress bar that advances. Drag it on the preview.', false, "frame"),
  row("shine", "Shine", "A soft light sweep across the screen — polish for a reveal.", false, "region"),
  row("glitch", "Glitch", "RGB split and slice tear over the frame. Great as a hit or a transition.", false, "camera"),
  row("shake", "Impact", "A short camera shake with a zoom punch and flash.", false, "camera"),
  row(
    "inset",
    "Inset",
    "A live, magnified copy of the region in a card you can drag anywhere — the screen stays put.",
    true,
    "region",
  ),
  row("isolate", "Isolate", "The region lifts off the screen on a real shadow while everything else recedes.", true, "region"),
  row(
    "colorpop",
    "Colour pop",
    "Everything fades to grey except the region, which keeps its colour on a lifted card.",
    true,
    "region",
  ),
  row(
    "hover",
    "Hover",
    "The region lifts like a mac card and tilts gently toward the cursor, shadow and sheen following.",
    true,
    "region",
  ),
  row("underline", "Underline", "A line draws itself under the region: straight, hand-drawn or double.", true, "region"),
  row("selection", "Selection", "Marching ants and corner handles round the region, like a design tool.", true, "region"),
  row("check", "Check", "A tick, cross, warning or info badge pops onto the region.", true, "region"),
  row("badge", "Badge", "A notification dot with a number or a word at the region's corner.", true, "region"),
  row("flash", "Flash", "The region blinks a few times to catch the eye.", true, "region"),
  row("wiggle", "Wiggle", "The region rocks side to side on a shadow — 'look here'.", true, "region"),
  row("popup", "Pop up", "The region springs toward you, bigger, on a shadow, and the rest dims.", true, "region"),
  row("flip", "Flip", "The region turns over like a card, back face first.", true, "region"),
  row("elastic", "Elastic", "Squash and stretch: the region pulses like jelly.", true, "region"),
  row("jolt", "Jolt", "A sharp side-to-side shake that dies out — the 'wrong password' move.", true, "region"),
  row("blurin", "Blur in", "The region resolves from a soft, oversized blur into focus.", true, "region"),
  row("dimmer", "Dim", "The region goes grey and dark: 'not this one'.", true, "region"),
  row("counter", "Counter", "A number counts up to its value in a pill above the region.", true, "region"),
  row("keys", "Keys", "Keycaps for a shortcut, pressed one after another, under the region.", true, "region"),
  row("vignette", "Vignette", "Soft dark edges over the whole frame — a cinematic, focused mood.", false, "frame"),
  row("letterbox", "Letterbox", "Cinematic bars slide in from the top and bottom.", false, "frame"),
  row("leak", "Light leak", "A warm light drifts in from a corner, like film catching the sun.", false, "frame"),
  row("grain", "Film grain", "Fine, living grain over the whole frame.", false, "frame"),
  row("grade", "Colour grade", "A look over the whole frame: warm, cool, mono, faded, vivid or noir.", false, "frame"),
];

export function effectCatalogueRow(kind: EffectKind): EffectCatalogueRow {
  return effectCatalogue.find((r) => r.key === kind)!;
}

/** Default length of a new effect of each kind, seconds. */
export const effectDurations: Readonly<Record<EffectKind, number>> = {
  callout: 3.5,
  tooltip: 4,
  loupe: 4,
  split: 4,
  trace: 3,
  focus: 4,
  lowerthird: 5,
  steps: 4,
  shake: 0.45,
  inset: 4,
  isolate: 4,
  colorpop: 4,
  hover: 4,
  vignette: 5,
  letterbox: 5,
  leak: 4,
  arrow: 3,
  sticker: 2.5,
  confetti: 2.2,
  reveal: 4,
  shine: 1.6,
  glitch: 0.5,
  underline: 3,
  selection: 3,
  check: 2.5,
  badge: 3,
  flash: 1.5,
  wiggle: 1.6,
  popup: 3,
  flip: 3,
  elastic: 2,
  jolt: 1.2,
  blurin: 3,
  dimmer: 4,
  counter: 3.5,
  keys: 3,
  grain: 6,
  grade: 6,
};

/** The fields each kind changes from the base when it is added. */
export const effectKindDefaults: Readonly<Record<EffectKind, Partial<EffectFields>>> = {
  callout: { text: "Click here", number: 1, color: "#ffd640", textColor: "#141414", transition: 0.6 },
  tooltip: {
    text: "Pro tip",
    body: "Hold Shift while dragging\nto keep the ratio.",
    color: "#141414",
    textColor: "#ffffff",
    transition: 0.5,
    lx: 0.7,
    ly: 0.2,
  },
  loupe: { follow: true, scale: 0.4, size: 0.24, color: "#ffffff", shape: "circle", transition: 0.35 },
  split: {
    side: "left",
    scale: 0.55,
    dim: 0.35,
    color: "#ffd640",
    textColor: "#000000",
    transition: 0.7,
    lx: 0.74,
    ly: 0.5,
    strength: 0.6,
    softness: 0.5,
    bob: 0.5,
  },
  trace: {
    color: "#ffd640",
    size: 0.006,
    count: 2,
    scale: 0.4,
    bob: 0.5,
    strength: 0.7,
    outline: true,
    shape: "rounded",
    transition: 0.4,
  },
  focus: { follow: false, scale: 0.5, softness: 0.5, dim: 0.25, outline: true, color: "#ffffff", size: 0.28, transition: 0.6 },
  lowerthird: {
    text: "Your Name",
    body: "Product Designer",
    color: "#ffd640",
    textColor: "#ffffff",
    pillShape: "rounded",
    pillSize: 1,
    side: "left",
    lx: 0.2,
    ly: 0.86,
    outline: true,
    transition: 0.6,
  },
  steps: {
    text: "Choose a file",
    number: 1,
    count: 5,
    color: "#ffd640",
    textColor: "#ffffff",
    pillShape: "rounded",
    pillSize: 1,
    lx: 0.5,
    ly: 0.08,
    outline: true,
    transition: 0.5,
  },
  shake: { scale: 0.6, flash: 0.45, transition: 0.1 },
  inset: {
    scale: 0.5,
    lx: 0.75,
    ly: 0.28,
    pillSize: 1,
    color: "#ffffff",
    strength: 0.7,
    softness: 0.6,
    bob: 0.5,
    outline: true,
    transition: 0.5,
  },
  isolate: { dim: 0.55, softness: 0.5, scale: 0.5, strength: 0.8, color: "#ffffff", outline: false, transition: 0.6 },
  colorpop: { strength: 1, color: "#ffffff", outline: false, transition: 0.7 },
  hover: { scale: 0.5, bob: 0.6, strength: 0.8, color: "#ffffff", outline: false, transition: 0.5 },
  vignette: { dim: 0.6, softness: 0.6, color: "#000000", transition: 0.8 },
  letterbox: { size: 0.3, color: "#000000", transition: 0.6 },
  leak: { corner: "tr", color: "#ff9a3c", strength: 0.7, size: 0.6, bob: 0.4, transition: 0.8 },
  arrow: { color: "#ff4d4d", size: 0.014, style: "sleek", bob: 0.5, transition: 0.5, lx: 0.7, ly: 0.7 },
  sticker: {
    text: "👍",
    source: "emoji",
    size: 0.16,
    motion: "pop",
    bob: 0.5,
    strength: 1,
    transition: 0.4,
    lx: 0.5,
    ly: 0.5,
  },
  confetti: { number: 120, color: "#ffd640", softness: 0.6, size: 0.014, transition: 0.2, lx: 0.5, ly: 0.55 },
  reveal: {
    mode: "pixelate",
    scale: 0.5,
    direction: "left",
    phase: 0.55,
    transition: 0.8,
    color: "#ffd640",
    text: "",
    flash: 0.6,
    outline: true,
  },
  shine: { size: 0.22, strength: 0.6, count: 1, direction: "right", transition: 0.2 },
  glitch: { strength: 0.7, count: 6, transition: 0.1 },
  underline: { color: "#ff4d4d", size: 0.007, style: "sleek", transition: 0.5 },
  selection: { color: "#60a5fa", size: 0.003, bob: 0.5, outline: true, transition: 0.3 },
  check: {
    color: "#4ade80",
    textColor: "#ffffff",
    size: 0.05,
    variant: "check",
    anchor: "center",
    strength: 0.7,
    transition: 0.6,
  },
  badge: { color: "#ff4d4d", textColor: "#ffffff", size: 0.026, text: "3", anchor: "tr", bob: 0.6, transition: 0.4 },
  flash: { color: "#ffd640", strength: 0.7, count: 3, outline: true, transition: 0.15 },
  wiggle: { scale: 0.5, bob: 0.5, strength: 0.7, transition: 0.3 },
  popup: { scale: 0.5, strength: 0.8, dim: 0.3, outline: false, color: "#ffffff", transition: 0.5 },
  flip: { direction: "left", color: "#1d1d22", strength: 0.7, transition: 0.7 },
  elastic: { scale: 0.5, count: 2, strength: 0.6, transition: 0.2 },
  jolt: { scale: 0.5, count: 3, color: "#ff4d4d", outline: true, strength: 0.5, transition: 0.1 },
  blurin: { scale: 0.5, transition: 0.8 },
  dimmer: { dim: 0.5, strength: 0.8, outline: false, transition: 0.5 },
  counter: {
    text: "1,284",
    body: "users",
    color: "#141414",
    textColor: "#ffffff",
    pillShape: "rounded",
    pillSize: 1,
    scale: 0.6,
    outline: true,
    anchor: "top",
    transition: 0.5,
  },
  keys: { text: "Ctrl+Shift+P", textColor: "#ffffff", pillSize: 1, anchor: "bottom", bob: 0.5, transition: 0.4 },
  grain: { strength: 0.35, scale: 0.4, transition: 0.5 },
  grade: { variant: "warm", strength: 0.8, transition: 0.8 },
};

export interface StickerSet {
  label: string;
  emoji: readonly string[];
}

export const stickerSets: readonly StickerSet[] = [
  { label: "Reactions", emoji: ["👍", "👎", "👏", "🙌", "🤝", "👀", "🤔", "😮", "😍", "🤯", "😂", "🥳", "😎", "🫡", "🙏", "💪"] },
  { label: "Marks", emoji: ["✅", "❌", "⚠️", "❗", "❓", "💯", "🔥", "⭐", "✨", "💡", "🎯", "🚀", "🏆", "🎉", "❤️", "💥"] },
  { label: "Pointers", emoji: ["👉", "👈", "👆", "👇", "☝️", "🖱️", "⌨️", "🖥️", "📱", "🔍", "🔒", "🔓", "⏱️", "📌", "🧭", "🔔"] },
  { label: "Objects", emoji: ["📈", "📉", "💰", "💳", "🛒", "📦", "📷", "🎬", "🎵", "🧠", "⚙️", "🧩", "🛠️", "📝", "📚", "☕"] },
];

/** Shortest span a new effect gets, so one added at the recording's very end still shows. */
const MIN_NEW_LENGTH_S = 0.1;

/**
 * A new effect of `kind` at the playhead (recording seconds) of a recording `duration` long. A
 * callout is numbered after the callouts already in `list`. Near the end the effect is cut to the
 * recording, but keeps at least 0.1 s (or the whole recording when shorter) by starting earlier.
 */
export function newEffect(kind: EffectKind, playhead: number, duration: number, list: readonly Effect[], id: string): Effect {
  const total = Math.max(0, duration);
  let start = Math.max(0, Math.min(playhead, total));
  const end = Math.min(total, start + effectDurations[kind]);
  start = Math.max(0, Math.min(start, end - Math.min(MIN_NEW_LENGTH_S, total)));
  const fields: EffectFields = { ...effectBaseDefaults, ...effectKindDefaults[kind] };
  const number = kind === "callout" ? list.filter((e) => e.kind === "callout").length + 1 : fields.number;
  return { ...fields, id, start, end, kind, number };
}
