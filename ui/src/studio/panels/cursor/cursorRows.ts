// The cursor panel's controls as data: which style or effect field each row edits, its range,
// step, value text and when it shows.
import { formatFactor, formatFactor2, formatPercent, formatSeconds } from "../../../kit";
import type { CursorFx, CursorFxKey } from "../../../model/cursorFx";
import type { ProjectStyle } from "../../../model/style";
import { shareRow, type FieldRow } from "../fieldRows";

export const pointerFillColors = ["#ffffff", "#111111", "#ffd640", "#788cff", "#f472b6", "#34d399", "#ff6b6b"];
export const pointerOutlineColors = ["#141414", "#ffffff", "#ffd640", "#788cff", "#f472b6", "#34d399"];
export const cursorAccentColors = ["#ffd640", "#788cff", "#f472b6", "#34d399", "#ffffff", "#ff6b6b"];

const hasPicture = (s: ProjectStyle) => typeof s.cursorImage === "string" && s.cursorImage !== "";
const painted = (s: ProjectStyle) => s.cursorStyle !== "custom" && s.cursorStyle !== "none";
const dark = (s: ProjectStyle) => s.cursorStyle === "arrow-dark";

/** The pointer rows below the tiles and the picture button. */
export const pointerRows: readonly FieldRow<ProjectStyle>[] = [
  {
    kind: "slider",
    label: "Hotspot X",
    hint: "The point of the image that sits on the real pointer.",
    field: "cursorHotspotX",
    min: 0,
    max: 1,
    step: 0.01,
    fmt: formatPercent,
    when: (s) => s.cursorStyle === "custom" && hasPicture(s),
  },
  {
    kind: "slider",
    label: "Hotspot Y",
    field: "cursorHotspotY",
    min: 0,
    max: 1,
    step: 0.01,
    fmt: formatPercent,
    when: (s) => s.cursorStyle === "custom" && hasPicture(s),
  },
  { kind: "slider", label: "Size", field: "cursorScale", min: 0.6, max: 3, step: 0.1, fmt: formatFactor },
  {
    kind: "swatch",
    label: "Fill",
    hint: "The pointer's body colour.",
    field: "cursorFill",
    colors: pointerFillColors,
    shown: (s) => s.cursorFill || (dark(s) ? "#111111" : "#ffffff"),
    when: painted,
  },
  {
    kind: "swatch",
    label: "Outline",
    hint: "The edge drawn around the pointer.",
    field: "cursorOutline",
    colors: pointerOutlineColors,
    shown: (s) => s.cursorOutline || (dark(s) ? "#ffffff" : "#141414"),
    when: painted,
  },
];

export const motionRows: readonly FieldRow<ProjectStyle>[] = [
  {
    kind: "slider",
    label: "Smoothing",
    hint: "Irons out hand jitter. High values glide; low values keep every twitch.",
    field: "cursorSmoothing",
    min: 0,
    max: 1,
    step: 0.05,
    fmt: formatPercent,
  },
  {
    kind: "toggle",
    label: "Hide when still",
    hint: "Fades the pointer out while it sits parked (typing, reading) and snaps it back on movement.",
    field: "cursorAutoHide",
  },
  {
    kind: "slider",
    label: "After",
    field: "cursorHideDelay",
    min: 0.4,
    max: 6,
    step: 0.1,
    fmt: formatSeconds,
    when: (s) => Boolean(s.cursorAutoHide),
  },
];

export const accentRows: readonly FieldRow<ProjectStyle>[] = [
  { kind: "swatch", label: "Accent", field: "cursorColor", colors: cursorAccentColors },
];

type EffectRows = { [K in CursorFxKey]: readonly FieldRow<CursorFx[K]>[] };

const factor = <T>(label: string, field: Extract<keyof T, string>, min: number, max: number): FieldRow<T> => ({
  kind: "slider",
  label,
  field,
  min,
  max,
  step: 0.05,
  fmt: formatFactor2,
});

/** The settings of each pointer effect while it is on. */
export const effectRows: EffectRows = {
  comet: [shareRow("Length", "length"), factor("Width", "width", 0.2, 1.5), shareRow("Glow", "glow")],
  halo: [factor("Size", "size", 0.4, 3), shareRow("Opacity", "opacity", 0.1), { kind: "toggle", label: "Pulse", field: "pulse" }],
  spotlight: [
    { kind: "slider", label: "Radius", field: "radius", min: 0.08, max: 0.8, step: 0.01, fmt: formatPercent },
    { kind: "slider", label: "Darkness", field: "darkness", min: 0.1, max: 0.95, step: 0.05, fmt: formatPercent },
    shareRow("Softness", "softness"),
  ],
  ring: [factor("Size", "size", 0.4, 2.5), factor("Thickness", "thickness", 0.2, 1.5)],
  echo: [{ kind: "slider", label: "Copies", field: "count", min: 1, max: 8, step: 1 }, shareRow("Spacing", "spacing")],
  sparkles: [shareRow("Amount", "amount"), factor("Size", "size", 0.3, 2)],
  shadow: [shareRow("Strength", "strength", 0.1)],
  ripple: [factor("Size", "size", 0.2, 2), { kind: "toggle", label: "Double ring", field: "double" }],
  burst: [{ kind: "slider", label: "Particles", field: "count", min: 4, max: 24, step: 1 }, factor("Spread", "size", 0.2, 2)],
  grow: [shareRow("Amount", "amount", 0.1)],
};
