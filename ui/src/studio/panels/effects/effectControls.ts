// Each effect kind's controls in the order the editor shows them.
import { formatDegrees, formatPercent, formatSeconds, type SegmentOption } from "../../../kit";
import type { Effect, EffectKind } from "../../../model/elements/effect";
import type {
  ColorField,
  EffectControl,
  NumberField,
  SegmentControl,
  SliderControl,
  SwatchControl,
  ToggleControl,
} from "./controlTypes";

export const effectSwatches = ["#ffd640", "#ff4d4d", "#4ade80", "#60a5fa", "#f472b6", "#ffffff", "#141414"] as const;

export const anchorOptions: readonly SegmentOption<string>[] = [
  { key: "center", label: "Centre" },
  { key: "tl", label: "↖" },
  { key: "tr", label: "↗" },
  { key: "bl", label: "↙" },
  { key: "br", label: "↘" },
  { key: "top", label: "Top" },
  { key: "bottom", label: "Bottom" },
  { key: "left", label: "Left" },
  { key: "right", label: "Right" },
];

export const shapeOptions: readonly SegmentOption<string>[] = [
  { key: "circle", label: "Circle" },
  { key: "rounded", label: "Rounded" },
  { key: "square", label: "Square" },
  { key: "pill", label: "Pill" },
  { key: "hex", label: "Hex" },
];

/** Kinds whose timing is their own, so they take no "Ease" slider. */
export const kindsWithoutEase: ReadonlySet<EffectKind> = new Set(["shake", "reveal", "glitch", "flash", "jolt", "elastic"]);

const DARK_LIGHT = ["#ffffff", "#141414"] as const;
const LIGHT_DARK = ["#141414", "#ffffff"] as const;

const perMille = (v: number) => String(Math.round(v * 1000));
const times = (base: number, per: number, decimals: number) => (v: number) => (base + per * v).toFixed(decimals) + "×";
const factor2 = (v: number) => v.toFixed(2) + "×";

const opts = (...pairs: [string, string][]): SegmentOption<string>[] => pairs.map(([key, label]) => ({ key, label }));

function slider(
  label: string,
  field: NumberField,
  min = 0,
  max: SliderControl["max"] = 1,
  step = 0.05,
  fmt?: (v: number) => string,
  more: Partial<SliderControl> = {},
): SliderControl {
  return { type: "slider", label, field, min, max, step, fmt, ...more };
}

/** A 0–1 slider shown as a percentage, unless given another range. */
const pct = (label: string, field: NumberField, min = 0, max = 1, step = 0.05, more: Partial<SliderControl> = {}) =>
  slider(label, field, min, max, step, formatPercent, more);

const seg = (field: keyof Effect, options: SegmentOption<string>[], more: Partial<SegmentControl> = {}): SegmentControl => ({
  type: "segment",
  field,
  options,
  ...more,
});

const toggle = (
  label: string,
  field: ToggleControl["field"],
  hint?: string,
  more: Partial<ToggleControl> = {},
): ToggleControl => ({
  type: "toggle",
  label,
  field,
  hint,
  ...more,
});

const swatch = (
  label: SwatchControl["label"],
  field: ColorField,
  colors: readonly string[] = effectSwatches,
  more: Partial<SwatchControl> = {},
): SwatchControl => ({ type: "swatch", label, field, colors, ...more });

const text = (field: "text" | "body", placeholder: string, rows?: number): EffectControl => ({
  type: "text",
  field,
  placeholder,
  rows,
});

const note = (t: string): EffectControl => ({ type: "note", text: t });

/** "Length": the effect's span, moving its end. */
const length = (min: number, max: number, step: number): SliderControl =>
  slider("Length", "end", min, max, step, formatSeconds, {
    shows: (e) => e.end - e.start,
    patch: (v, e) => ({ end: e.start + v }),
  });

const outlined = (e: Effect) => e.outline;
const pillSize = slider("Size", "pillSize", 0.6, 2, 0.05, factor2);

/** The colour a check mark's variant brings with it. */
const checkColors: Readonly<Record<string, string>> = {
  check: "#4ade80",
  cross: "#ff4d4d",
  warn: "#ffd640",
  info: "#60a5fa",
};

export const effectControls: Readonly<Record<EffectKind, readonly EffectControl[]>> = {
  callout: [
    text("text", "Label"),
    seg("pillShape", [
      { key: "pill", label: "Pill" },
      { key: "rounded", label: "Rounded" },
      { key: "square", label: "Square" },
      { key: "plain", label: "Plain", hint: "No plate — just the text with an outline" },
    ]),
    pillSize,
    seg("badge", opts(["left", "Number left"], ["right", "Right"], ["none", "No number"])),
    slider("Number", "number", 1, 30, 1, undefined, { when: (e) => e.badge !== "none", shows: (e) => Math.max(1, e.number) }),
    seg("leader", opts(["straight", "Line"], ["elbow", "Elbow"], ["curve", "Curve"], ["none", "None"])),
    toggle("Arrow head", "arrowHead", undefined, { when: (e) => e.leader !== "none" }),
    toggle("Mark target", "outline", "Dashed outline around the region and a dot where the line lands."),
    swatch("Color", "color"),
    swatch("Text", "textColor", LIGHT_DARK),
  ],
  tooltip: [
    text("text", "Title"),
    text("body", "Body, one line per row", 3),
    seg("pillShape", opts(["rounded", "Rounded"], ["square", "Square"], ["pill", "Soft"])),
    pillSize,
    pct("Float", "bob", 0, 1, 0.05, { hint: "A gentle hover so the card feels alive." }),
    toggle("Mark target", "outline"),
    swatch("Card", "color"),
    swatch("Text", "textColor", DARK_LIGHT),
    note("Drag the card on the preview."),
  ],
  arrow: [
    seg("style", opts(["sleek", "Sleek"], ["curve", "Curved"], ["sketch", "Sketch"])),
    slider("Weight", "size", 0.006, 0.03, 0.001, perMille),
    pct("Nudge", "bob", 0, 1, 0.05, { hint: "How much the arrow keeps pushing toward the target." }),
    swatch("Color", "color"),
  ],
  loupe: [
    toggle("Follow cursor", "follow"),
    seg("shape", [...shapeOptions]),
    slider("Magnify", "scale", 0, 1, 0.05, times(1.4, 2.2, 1)),
    pct("Lens size", "size", 0.1, 0.6, 0.01),
    swatch("Rim", "color"),
  ],
  split: [
    seg("side", opts(["left", "Screen left"], ["right", "Screen right"]), {
      patch: (key) => ({ side: key === "right" ? "right" : "left", lx: key === "right" ? 0.26 : 0.74 }),
    }),
    slider("Magnify", "scale", 0, 1, 0.05, times(1, 3, 1)),
    pct("Dim rest", "dim"),
    pct("Shadow", "strength"),
    pct("Shadow softness", "softness"),
    pct("Lift", "bob", 0, 1, 0.05, { hint: "How far the shadow falls below the card." }),
    swatch("Shadow color", "textColor", ["#000000", "#ffffff", "#ffd640", "#60a5fa", "#f472b6"], {
      hint: "A light shadow reads as a glow on dark wallpapers.",
    }),
    swatch("Guides", "color"),
    note("Drag the enlargement on the preview."),
  ],
  focus: [
    toggle("Follow cursor", "follow"),
    pct("Radius", "size", 0.1, 0.6, 0.01, { when: (e) => e.follow }),
    pct("Blur", "scale"),
    pct("Edge", "softness", 0, 1, 0.05, { hint: "How soft the edge of the sharp window is." }),
    pct("Darken", "dim", 0, 0.8),
    toggle("Frame", "outline", undefined, { when: (e) => !e.follow }),
    swatch("Frame color", "color", effectSwatches, { when: (e) => !e.follow && e.outline }),
  ],
  trace: [
    seg("shape", [...shapeOptions]),
    slider("Runners", "count", 1, 6, 1),
    pct("Length", "scale"),
    pct("Speed", "bob"),
    slider("Weight", "size", 0.002, 0.02, 0.001, perMille),
    pct("Glow", "strength"),
    toggle("Outline", "outline", "A faint full outline under the running light."),
    swatch("Color", "color"),
  ],
  lowerthird: [
    text("text", "Name"),
    text("body", "Role or subtitle"),
    seg("side", opts(["left", "Bar left"], ["right", "Bar right"]), {
      patch: (key) => ({ side: key === "right" ? "right" : "left", lx: key === "right" ? 0.8 : 0.2 }),
    }),
    seg("pillShape", opts(["rounded", "Rounded"], ["square", "Square"], ["pill", "Pill"])),
    pillSize,
    toggle("Frosted plate", "outline", "A frosted-glass plate that blurs what sits behind it."),
    swatch("Accent", "color"),
    swatch("Text", "textColor", DARK_LIGHT, { hint: "The plate goes dark under light text and white under dark text." }),
    note("Drag it on the preview."),
  ],
  steps: [
    text("text", "What this step is (optional)"),
    slider("Step", "number", 1, (e) => Math.max(1, Math.round(e.count)), 1, undefined, {
      shows: (e) => Math.min(e.number, e.count),
    }),
    slider("Of", "count", 1, 20, 1, undefined, {
      patch: (v, e) => (e.number > v ? { count: v, number: v } : { count: v }),
    }),
    seg("pillShape", opts(["pill", "Pill"], ["rounded", "Rounded"], ["square", "Square"])),
    pillSize,
    toggle("Frosted plate", "outline", "A frosted-glass plate; the accent then colours the badge and the current segment."),
    swatch((e) => (e.outline ? "Accent" : "Plate"), "color"),
    swatch("Text", "textColor", DARK_LIGHT),
    note("Drag it on the preview."),
  ],
  reveal: [
    seg("mode", opts(["pixelate", "Pixels"], ["blur", "Blur"], ["solid", "Plate"], ["dim", "Dim"])),
    pct("Strength", "scale", 0, 1, 0.05, { when: (e) => e.mode !== "solid" }),
    seg(
      "direction",
      opts(
        ["left", "←"],
        ["right", "→"],
        ["up", "↑"],
        ["down", "↓"],
        ["center", "Iris"],
        ["dissolve", "Dissolve"],
        ["blinds", "Blinds"],
        ["pop", "Pop"],
      ),
    ),
    pct("Starts at", "phase", 0, 1, 0.05, { hint: "Where inside the block the clearing begins." }),
    slider("Takes", "transition", 0.1, 3, 0.05, formatSeconds),
    text("text", "Label on the cover (optional)"),
    toggle("Conceal", "reverse", "Run backwards: the region is clear first, then gets covered."),
    toggle("Frame", "outline"),
    pct("Glow", "flash", 0, 1, 0.05, { hint: "A bloom around the region as it clears." }),
    swatch((e) => (e.mode === "solid" ? "Plate" : "Frame"), "color"),
    swatch("Text", "textColor", ["#141414", "#ffffff", "#ffd640"], { when: (e) => e.mode === "solid" }),
  ],
  sticker: [
    { type: "sticker" },
    seg("motion", opts(["pop", "Pop"], ["bounce", "Bounce"], ["wiggle", "Wiggle"], ["float", "Float"], ["spin", "Spin"])),
    pct("Size", "size", 0.06, 0.8, 0.01),
    pct("Motion", "bob"),
    slider("Tilt", "rotate", -180, 180, 1, formatDegrees),
    pct("Opacity", "strength", 0.1, 1),
    toggle("Flip", "reverse"),
  ],
  confetti: [
    slider("Pieces", "number", 20, 400, 10),
    pct("Spread", "softness"),
    slider("Piece size", "size", 0.006, 0.03, 0.001, perMille),
    swatch("Accent", "color"),
  ],
  shine: [
    seg("direction", opts(["right", "→"], ["left", "←"], ["down", "↓"], ["up", "↑"])),
    pct("Width", "size", 0.05, 0.6, 0.01),
    pct("Brightness", "strength", 0.1, 1),
    slider("Sweeps", "count", 1, 6, 1),
  ],
  glitch: [pct("Intensity", "strength", 0.1, 1), slider("Slices", "count", 1, 16, 1), length(0.15, 2, 0.05)],
  inset: [
    slider("Magnify", "scale", 0, 1, 0.05, times(1.2, 2.3, 1)),
    slider("Card size", "pillSize", 0.5, 1.6, 0.05, factor2),
    pct("Shadow", "strength"),
    pct("Shadow softness", "softness"),
    pct("Lift", "bob"),
    toggle("Guides", "outline", "Frame the region and join it to the card with dashed lines."),
    swatch("Border", "color"),
    note("Drag the card on the preview."),
  ],
  isolate: [
    pct("Darken", "dim", 0, 0.9),
    pct("Edge", "softness", 0, 1, 0.05, { hint: "How soft the edge of the lifted region is." }),
    pct("Lift", "scale", 0, 1, 0.05, { hint: "How much the region grows as it floats up." }),
    pct("Shadow", "strength"),
    toggle("Outline", "outline"),
    swatch("Outline color", "color", effectSwatches, { when: outlined }),
  ],
  colorpop: [
    pct("Desaturate", "strength", 0.2, 1),
    toggle("Outline", "outline"),
    swatch("Outline color", "color", effectSwatches, { when: outlined }),
  ],
  hover: [
    pct("Lift", "scale"),
    pct("Tilt", "bob", 0, 1, 0.05, { hint: "How far the card leans toward the cursor." }),
    pct("Shadow", "strength"),
    toggle("Outline", "outline"),
    swatch("Outline color", "color", effectSwatches, { when: outlined }),
  ],
  underline: [
    seg("style", opts(["sleek", "Straight"], ["curve", "Hand-drawn"], ["sketch", "Double"])),
    slider("Weight", "size", 0.003, 0.02, 0.001, perMille),
    swatch("Color", "color"),
  ],
  selection: [
    slider("Weight", "size", 0.001, 0.008, 0.0005, (v) => String(Math.round(v * 2000))),
    pct("Speed", "bob"),
    toggle("Handles", "outline"),
    swatch("Color", "color"),
  ],
  check: [
    seg("variant", opts(["check", "Tick"], ["cross", "Cross"], ["warn", "Warning"], ["info", "Info"]), {
      shows: (e) => e.variant || "check",
      patch: (key) => ({ variant: key, color: checkColors[key] ?? checkColors.check }),
    }),
    seg("anchor", [...anchorOptions]),
    pct("Size", "size", 0.02, 0.12, 0.005),
    pct("Shadow", "strength"),
    swatch("Color", "color"),
    swatch("Mark", "textColor", DARK_LIGHT),
  ],
  badge: [
    text("text", "3, New, Beta…"),
    seg("anchor", [...anchorOptions]),
    pct("Size", "size", 0.012, 0.06, 0.002),
    pct("Pulse", "bob"),
    swatch("Color", "color"),
    swatch("Text", "textColor", DARK_LIGHT),
  ],
  flash: [
    slider("Blinks", "count", 1, 8, 1),
    pct("Strength", "strength", 0.1, 1),
    length(0.3, 4, 0.1),
    toggle("Outline", "outline"),
    swatch("Color", "color"),
  ],
  wiggle: [pct("Amount", "scale", 0.1, 1), pct("Speed", "bob"), pct("Shadow", "strength"), length(0.3, 4, 0.1)],
  popup: [
    slider("Magnify", "scale", 0.1, 1, 0.05, times(1, 0.6, 2)),
    pct("Dim rest", "dim", 0, 0.8),
    pct("Shadow", "strength"),
    toggle("Outline", "outline"),
    swatch("Outline color", "color", effectSwatches, { when: outlined }),
  ],
  flip: [
    seg("direction", opts(["left", "Sideways"], ["up", "Over"]), { shows: (e) => (e.direction === "up" ? "up" : "left") }),
    pct("Shadow", "strength"),
    swatch("Back face", "color", ["#1d1d22", "#ffffff", "#ffd640", "#60a5fa", "#f472b6"]),
  ],
  elastic: [pct("Amount", "scale", 0.1, 1), slider("Beats", "count", 1, 6, 1), pct("Shadow", "strength"), length(0.4, 5, 0.1)],
  jolt: [
    pct("Amount", "scale", 0.1, 1),
    slider("Shakes", "count", 1, 8, 1),
    pct("Shadow", "strength"),
    toggle("Tint", "outline", "A flash of colour over the region as it shakes."),
    swatch("Color", "color", effectSwatches, { when: outlined }),
    length(0.3, 3, 0.1),
  ],
  blurin: [pct("Zoom", "scale", 0, 1, 0.05, { hint: "How much larger the blurred copy starts." })],
  dimmer: [
    pct("Darken", "dim", 0, 0.9),
    pct("Grey out", "strength"),
    toggle("Stripes", "outline", "Faint diagonal hatching over the region."),
  ],
  counter: [
    text("text", "Value: 1,284 · $1.2M · 87%"),
    text("body", "Caption (optional)"),
    seg("anchor", opts(["top", "Above"], ["bottom", "Below"], ["center", "Over"])),
    pct("Counts for", "scale", 0.1, 1, 0.05, { hint: "How much of the block the number takes to reach its value." }),
    seg("pillShape", opts(["pill", "Pill"], ["rounded", "Rounded"], ["square", "Square"])),
    pillSize,
    toggle("Frosted plate", "outline"),
    swatch("Plate", "color", effectSwatches, { when: (e) => !e.outline }),
    swatch("Text", "textColor", DARK_LIGHT),
  ],
  keys: [
    text("text", "Ctrl+Shift+P"),
    seg("anchor", opts(["bottom", "Below"], ["top", "Above"], ["center", "Over"])),
    pillSize,
    pct("Repeat", "bob", 0, 1, 0.05, { hint: "How often the keys press again." }),
    swatch("Text", "textColor", DARK_LIGHT, { hint: "Light text gives dark keycaps, dark text light ones." }),
  ],
  grain: [pct("Amount", "strength", 0.05, 1), pct("Grain size", "scale")],
  grade: [
    seg(
      "variant",
      opts(["warm", "Warm"], ["cool", "Cool"], ["mono", "Mono"], ["faded", "Faded"], ["vivid", "Vivid"], ["noir", "Noir"]),
      {
        shows: (e) => e.variant || "warm",
      },
    ),
    pct("Strength", "strength", 0.1, 1),
  ],
  vignette: [
    pct("Darkness", "dim", 0.1, 1),
    pct("Softness", "softness"),
    swatch("Color", "color", ["#000000", "#141414", "#1b2a5b", "#3a0a1e", "#ffffff"]),
  ],
  letterbox: [pct("Bars", "size", 0.1, 0.6, 0.02), swatch("Color", "color", ["#000000", "#141414", "#ffffff", "#f2f0e9"])],
  leak: [
    seg("corner", opts(["tl", "↖"], ["tr", "↗"], ["bl", "↙"], ["br", "↘"])),
    pct("Size", "size", 0.2, 1.2, 0.05),
    pct("Brightness", "strength", 0.1, 1),
    pct("Drift", "bob"),
    swatch("Color", "color", ["#ff9a3c", "#ffd640", "#ff6b6b", "#f472b6", "#60a5fa", "#ffffff"]),
  ],
  shake: [pct("Strength", "scale", 0.1, 1), pct("Flash", "flash"), length(0.15, 1.2, 0.05)],
};

export const easeControl: SliderControl = slider("Ease", "transition", 0.1, 1.5, 0.05, formatSeconds, {
  hint: "In and out, inside the block.",
});

/** The rows of one effect's editor after its head row: the kind's controls, then "Ease" where due. */
export function controlsOf(kind: EffectKind): readonly EffectControl[] {
  const own = effectControls[kind];
  return kindsWithoutEase.has(kind) ? own : [...own, easeControl];
}
