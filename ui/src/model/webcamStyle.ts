// The camera bubble's look: the project's webcam group and the style of every webcam block.
import { boolOr, boundedOr, layOver, numberOr, oneOf, stringOr, type JsonRecord, type StoredValue } from "./guards";

export const webcamBorderStyles = ["solid", "double", "gradient", "glow"] as const;
export const webcamMotions = ["none", "float", "breathe"] as const;
export const webcamDodges = ["none", "fade", "slide"] as const;

// Fields typed `StoredValue` are taken as stored; the others are checked on reading.
export interface WebcamStyle {
  enabled: StoredValue;
  mode: StoredValue;
  position: StoredValue;
  free: boolean;
  fx: number;
  fy: number;
  offsetX: number;
  offsetY: number;
  size: number;
  aspect: number;
  shape: StoredValue;
  corner: number;
  rotate: number;
  splitSide: StoredValue;
  splitRatio: number;
  splitGap: number;
  fit: "cover" | "contain";
  paneCorner: number;
  camZoom: number;
  camPanX: number;
  camPanY: number;
  mirror: StoredValue;
  border: StoredValue;
  borderStyle: (typeof webcamBorderStyles)[number];
  borderWidth: number;
  borderColor: StoredValue;
  borderColor2: string;
  shadow: StoredValue;
  shadowStrength: number;
  shadowSoft: number;
  shadowLift: number;
  opacity: number;
  grayscale: number;
  brightness: number;
  contrast: number;
  saturation: number;
  hue: number;
  soften: number;
  vignette: number;
  backdrop: StoredValue;
  backdropColor: StoredValue;
  backdropSize: number;
  screenDim: number;
  screenBlur: number;
  label: string;
  labelPos: "below" | "inside";
  labelSize: number;
  labelColor: string;
  labelBg: string;
  motion: (typeof webcamMotions)[number];
  dodge: (typeof webcamDodges)[number];
  hideOnZoom: boolean;
  /** Keys this version does not know are carried through unchanged. */
  [extra: string]: unknown;
}

export function defaultWebcamStyle(): WebcamStyle {
  return {
    enabled: true,
    mode: "bubble",
    position: "br",
    free: false,
    fx: 0.85,
    fy: 0.8,
    offsetX: 0,
    offsetY: 0,
    size: 0.22,
    aspect: 1,
    shape: "circle",
    corner: 0.18,
    rotate: 0,
    splitSide: "right",
    splitRatio: 0.4,
    splitGap: 0.02,
    fit: "cover",
    paneCorner: 1,
    camZoom: 1,
    camPanX: 0,
    camPanY: 0,
    mirror: true,
    border: true,
    borderStyle: "solid",
    borderWidth: 0.3,
    borderColor: "#ffffff",
    borderColor2: "#f472b6",
    shadow: true,
    shadowStrength: 0.6,
    shadowSoft: 0.5,
    shadowLift: 0.4,
    opacity: 1,
    grayscale: 0,
    brightness: 1,
    contrast: 1,
    saturation: 1,
    hue: 0,
    soften: 0,
    vignette: 0,
    backdrop: "none",
    backdropColor: "#de5527",
    backdropSize: 0.35,
    screenDim: 0,
    screenBlur: 0,
    label: "",
    labelPos: "below",
    labelSize: 1,
    labelColor: "#ffffff",
    labelBg: "#141414",
    motion: "none",
    dodge: "none",
    hideOnZoom: false,
  };
}

// Numbers the drawer uses as they are stored; anything else would reach the canvas as NaN
// or as a negative size, so those fall back to their defaults.
const finiteFields = [
  "offsetX",
  "offsetY",
  "rotate",
  "splitRatio",
  "camPanX",
  "camPanY",
  "opacity",
  "grayscale",
  "brightness",
  "contrast",
  "saturation",
  "screenDim",
  "screenBlur",
  "fx",
  "fy",
  "shadowStrength",
  "shadowSoft",
  "shadowLift",
  "vignette",
  "soften",
  "hue",
  "paneCorner",
  "labelSize",
] as const;
const sizeFields = ["size", "corner", "splitGap", "borderWidth", "backdropSize"] as const;
const positiveFields = ["aspect", "camZoom"] as const;

export function normalizeWebcamStyle(value: unknown): WebcamStyle {
  const d = defaultWebcamStyle();
  const s: JsonRecord = layOver(d, value);
  for (const k of finiteFields) s[k] = numberOr(s[k], d[k]);
  for (const k of sizeFields) s[k] = boundedOr(s[k], d[k], 0);
  for (const k of positiveFields) s[k] = boundedOr(s[k], d[k], 0, true);
  return {
    ...(s as WebcamStyle),
    free: boolOr(s.free, d.free),
    borderStyle: oneOf(s.borderStyle, webcamBorderStyles, d.borderStyle),
    borderColor2: stringOr(s.borderColor2, d.borderColor2),
    fit: s.fit === "contain" ? "contain" : "cover",
    label: stringOr(s.label, d.label),
    labelPos: s.labelPos === "inside" ? "inside" : "below",
    labelColor: stringOr(s.labelColor, d.labelColor),
    labelBg: stringOr(s.labelBg, d.labelBg),
    motion: oneOf(s.motion, webcamMotions, d.motion),
    dodge: oneOf(s.dodge, webcamDodges, d.dodge),
    hideOnZoom: boolOr(s.hideOnZoom, d.hideOnZoom),
  };
}
