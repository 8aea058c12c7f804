// The camera panel's catalogues: bubble shapes, block entrances and the one-click looks.
import type { webcamTransitions } from "./elements/webcamSegment";
import type { WebcamStyle } from "./webcamStyle";

export const webcamShapeKeys = ["circle", "rounded", "square", "pill", "hex", "diamond"] as const;
export type WebcamShape = (typeof webcamShapeKeys)[number];

const SHAPE_LABELS: Record<WebcamShape, string> = {
  circle: "Circle",
  rounded: "Rounded",
  square: "Square",
  pill: "Pill",
  hex: "Hexagon",
  diamond: "Diamond",
};

/** In the panel's order. */
export const webcamShapeCatalogue: readonly { key: WebcamShape; label: string }[] = webcamShapeKeys.map((key) => ({
  key,
  label: SHAPE_LABELS[key],
}));

export type WebcamTransition = (typeof webcamTransitions)[number];

export const webcamTransitionCatalogue: readonly { key: WebcamTransition; label: string; hint: string }[] = [
  { key: "cut", label: "Cut", hint: "No animation — the new look snaps straight in." },
  { key: "fade", label: "Fade", hint: "The outgoing camera dissolves into the incoming one." },
  {
    key: "morph",
    label: "Morph",
    hint: "One camera reshapes into the next — the outline itself bends from circle to hexagon to pane while it travels and resizes.",
  },
];

export type WebcamLookPatch = Partial<WebcamStyle>;

export interface WebcamLook {
  key: string;
  label: string;
  hint: string;
  patch: WebcamLookPatch;
}

const snapped = { free: false, aspect: 1, rotate: 0 } as const;
const noLabel = { label: "" } as const;

export const webcamLooks: readonly WebcamLook[] = [
  {
    key: "corner",
    label: "Corner",
    hint: "Classic circle in the bottom-right corner.",
    patch: {
      mode: "bubble",
      shape: "circle",
      position: "br",
      ...snapped,
      size: 0.22,
      border: true,
      borderStyle: "solid",
      borderWidth: 0.3,
      backdrop: "none",
      shadow: true,
      screenDim: 0,
      screenBlur: 0,
      ...noLabel,
    },
  },
  {
    key: "hero",
    label: "Hero",
    hint: "A big rounded card, bottom-left, with a soft glow.",
    patch: {
      mode: "bubble",
      shape: "rounded",
      corner: 0.35,
      position: "bl",
      ...snapped,
      size: 0.36,
      aspect: 1.25,
      border: true,
      borderStyle: "glow",
      borderWidth: 0.25,
      backdrop: "glow",
      backdropSize: 0.45,
      shadow: true,
      ...noLabel,
    },
  },
  {
    key: "pill",
    label: "Pill",
    hint: "A wide pill along the bottom edge.",
    patch: {
      mode: "bubble",
      shape: "pill",
      position: "bc",
      ...snapped,
      size: 0.2,
      aspect: 2.1,
      border: true,
      borderStyle: "solid",
      borderWidth: 0.2,
      backdrop: "none",
      shadow: true,
      ...noLabel,
    },
  },
  {
    key: "polaroid",
    label: "Polaroid",
    hint: "A tilted square with a thick white frame and a name tag.",
    patch: {
      mode: "bubble",
      shape: "square",
      corner: 0.2,
      position: "br",
      ...snapped,
      size: 0.3,
      rotate: -6,
      border: true,
      borderStyle: "solid",
      borderWidth: 0.8,
      borderColor: "#ffffff",
      backdrop: "none",
      shadow: true,
      shadowStrength: 0.8,
      labelPos: "below",
    },
  },
  {
    key: "neon",
    label: "Neon",
    hint: "Hexagon with a two-tone gradient border on a dimmed screen.",
    patch: {
      mode: "bubble",
      shape: "hex",
      position: "tr",
      ...snapped,
      size: 0.26,
      aspect: 1.1,
      border: true,
      borderStyle: "gradient",
      borderWidth: 0.45,
      borderColor: "#ffd640",
      borderColor2: "#f472b6",
      backdrop: "glow",
      backdropColor: "#f472b6",
      backdropSize: 0.3,
      screenDim: 0.25,
      ...noLabel,
    },
  },
  {
    key: "side",
    label: "Side by side",
    hint: "The camera takes its own pane beside the screen.",
    patch: {
      mode: "split",
      splitSide: "right",
      splitRatio: 0.38,
      splitGap: 0.02,
      fit: "cover",
      paneCorner: 1,
      border: false,
      shadow: true,
    },
  },
  {
    key: "stack",
    label: "Stacked",
    hint: "Camera along the bottom, screen above — good for vertical exports.",
    patch: {
      mode: "split",
      splitSide: "bottom",
      splitRatio: 0.32,
      splitGap: 0.02,
      fit: "cover",
      paneCorner: 1,
      border: false,
      shadow: true,
    },
  },
  {
    key: "full",
    label: "Full screen",
    hint: "The camera fills the frame — an intro or a sign-off.",
    patch: { mode: "full", fit: "cover", border: false, vignette: 0.25 },
  },
  {
    key: "focus",
    label: "Presenter",
    hint: "Large bubble, the screen blurred and dimmed behind it.",
    patch: {
      mode: "bubble",
      shape: "circle",
      position: "mc",
      ...snapped,
      size: 0.5,
      border: true,
      borderStyle: "solid",
      borderWidth: 0.3,
      backdrop: "ring",
      backdropSize: 0.25,
      screenDim: 0.45,
      screenBlur: 0.6,
      shadow: true,
      ...noLabel,
    },
  },
  {
    key: "mono",
    label: "Mono",
    hint: "Black-and-white, high contrast, a thin outline.",
    patch: {
      grayscale: 1,
      contrast: 1.15,
      brightness: 1.05,
      saturation: 1,
      vignette: 0.35,
      border: true,
      borderStyle: "solid",
      borderWidth: 0.15,
      borderColor: "#ffffff",
    },
  },
  {
    key: "warm",
    label: "Warm",
    hint: "A warm, slightly soft, filmic grade.",
    patch: { grayscale: 0, saturation: 1.15, contrast: 1.05, brightness: 1.03, hue: -6, soften: 0.25, vignette: 0.3 },
  },
  {
    key: "clean",
    label: "Clean",
    hint: "Reset the grade to neutral.",
    patch: { grayscale: 0, saturation: 1, contrast: 1, brightness: 1, hue: 0, soften: 0, vignette: 0 },
  },
];

/** A grade look sets no layout: it changes the feed's colour and leaves where the camera sits. */
export const isGradeLook = (look: WebcamLook): boolean => !("mode" in look.patch);

/** The look being edited with a one-click look's patch laid over it; the edited look is not changed. */
export function applyWebcamLook(edited: WebcamStyle, look: WebcamLook): WebcamStyle {
  return { ...edited, ...look.patch };
}
