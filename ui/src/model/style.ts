// The look of the whole video. Stored keys are laid over the defaults and unknown keys are
// kept, so a file written by a newer version keeps its settings through this one.
import { defaultCursorFx, normalizeCursorFx, type CursorFx } from "./cursorFx";
import { asRecord, boundedOr, layOver, numberOr, oneOf, presentOr, stringOr, type JsonRecord, type StoredValue } from "./guards";
import { defaultWebcamStyle, normalizeWebcamStyle, type WebcamStyle } from "./webcamStyle";

export const frameKeys = [
  "none",
  "mac",
  "browser",
  "tabs",
  "windows",
  "terminal",
  "laptop",
  "tablet",
  "monitor",
  "strip",
  "mat",
  "deck",
  "hairline",
  "outline",
  "gradient",
  "glow",
  "glass",
  "ring",
  "offset",
] as const;
export type FrameKey = (typeof frameKeys)[number];

export const cursorStyleKeys = ["arrow", "arrow-dark", "mac", "solar", "pointer", "hand", "custom", "none"] as const;
export type CursorStyleKey = (typeof cursorStyleKeys)[number];

export type FrameTone = "auto" | "dark" | "light";

// Laid over the defaults unchecked.
export interface ZoomFollow {
  enabled: StoredValue;
  intensity: StoredValue;
  [extra: string]: unknown;
}

// Laid over the defaults; only the numbers the overlay draws with are checked.
export interface KeystrokeStyle {
  enabled: StoredValue;
  mode: StoredValue;
  textStyle: StoredValue;
  theme: StoredValue;
  position: StoredValue;
  size: number;
  duration: number;
  opacity: number;
  offsetX: number;
  offsetY: number;
  [extra: string]: unknown;
}

export interface ProjectStyle {
  background: string;
  bgBlur: number;
  bgDim: number;
  bgZoom: number;
  padding: number;
  radius: number;
  shadow: number;
  frame: FrameKey;
  frameTone: FrameTone;
  frameTitle: string;
  frameColor: string;
  frameColor2: string;
  frameWidth: number;
  cursorStyle: CursorStyleKey;
  /** Path of the picture drawn when `cursorStyle` is "custom". */
  cursorImage?: StoredValue;
  cursorColor: StoredValue;
  cursorFill: string;
  cursorOutline: string;
  cursorScale: number;
  cursorHotspotX: number;
  cursorHotspotY: number;
  cursorSmoothing: number;
  /** Kept as stored; any truthy value hides the idle pointer. */
  cursorAutoHide: StoredValue;
  cursorHideDelay: number;
  clickRipples: StoredValue;
  clickColor: StoredValue;
  cursorFx: CursorFx;
  zoomBlur: number;
  zoomFollow: ZoomFollow;
  keystrokes: KeystrokeStyle;
  webcam: WebcamStyle;
  /** Keys this version does not know are carried through unchanged. */
  [extra: string]: unknown;
}

function defaultZoomFollow(): ZoomFollow {
  return { enabled: false, intensity: 0.4 };
}

function defaultKeystrokes(): KeystrokeStyle {
  return {
    enabled: false,
    mode: "control",
    textStyle: "caps",
    theme: "dark",
    position: "bc",
    size: 0.055,
    duration: 1.8,
    opacity: 1,
    offsetX: 0,
    offsetY: 0,
  };
}

export function defaultStyle(): ProjectStyle {
  return {
    background: "flame",
    bgBlur: 0,
    bgDim: 0.15,
    bgZoom: 1.35,
    padding: 0.07,
    radius: 16,
    shadow: 0.6,
    frame: "none",
    frameTone: "auto",
    frameTitle: "",
    frameColor: "#0a84ff",
    frameColor2: "#bf5af2",
    frameWidth: 0.4,
    cursorStyle: "arrow",
    cursorColor: "#ffd640",
    cursorFill: "",
    cursorOutline: "",
    cursorScale: 1.6,
    cursorHotspotX: 0.08,
    cursorHotspotY: 0.06,
    cursorSmoothing: 0.9,
    cursorAutoHide: true,
    cursorHideDelay: 1.6,
    clickRipples: false,
    clickColor: "#788cff",
    cursorFx: defaultCursorFx(),
    zoomBlur: 0,
    zoomFollow: defaultZoomFollow(),
    keystrokes: defaultKeystrokes(),
    webcam: defaultWebcamStyle(),
  };
}

function normalizeKeystrokes(value: unknown): KeystrokeStyle {
  const d = defaultKeystrokes();
  const k = layOver(d, value);
  // The overlay draws with these directly; a non-number or negative length would break it.
  return {
    ...k,
    size: boundedOr(k.size, d.size, 0),
    duration: boundedOr(k.duration, d.duration, 0),
    opacity: numberOr(k.opacity, d.opacity),
    offsetX: numberOr(k.offsetX, d.offsetX),
    offsetY: numberOr(k.offsetY, d.offsetY),
  };
}

export function normalizeStyle(value: unknown): ProjectStyle {
  const d = defaultStyle();
  const stored = asRecord(value);
  const s: JsonRecord = layOver(d, stored);
  const background = stringOr(s.background, d.background);
  const padding = numberOr(s.padding, Number.NaN);
  return {
    ...(s as ProjectStyle),
    // "anim:" backgrounds are a form this version no longer draws.
    background: background.startsWith("anim:") ? d.background : background,
    bgBlur: numberOr(s.bgBlur, d.bgBlur),
    bgDim: numberOr(s.bgDim, d.bgDim),
    bgZoom: numberOr(s.bgZoom, d.bgZoom),
    // Taken as stored, but the card is drawn with them: an inset of half the canvas or more, a
    // negative corner radius or a pointer scale that is not positive cannot be drawn.
    padding: padding >= 0 && padding < 0.5 ? padding : d.padding,
    radius: boundedOr(s.radius, d.radius, 0),
    shadow: numberOr(s.shadow, d.shadow),
    cursorScale: boundedOr(s.cursorScale, d.cursorScale, 0, true),
    frame: oneOf(s.frame, frameKeys, d.frame),
    frameTone: s.frameTone === "dark" || s.frameTone === "light" ? s.frameTone : "auto",
    frameTitle: stringOr(s.frameTitle, d.frameTitle),
    frameColor: stringOr(s.frameColor, d.frameColor),
    frameColor2: stringOr(s.frameColor2, d.frameColor2),
    frameWidth: numberOr(s.frameWidth, d.frameWidth),
    cursorStyle: oneOf(s.cursorStyle, cursorStyleKeys, d.cursorStyle),
    cursorFill: stringOr(s.cursorFill, d.cursorFill),
    cursorOutline: stringOr(s.cursorOutline, d.cursorOutline),
    cursorHotspotX: numberOr(s.cursorHotspotX, d.cursorHotspotX),
    cursorHotspotY: numberOr(s.cursorHotspotY, d.cursorHotspotY),
    cursorSmoothing: numberOr(s.cursorSmoothing, d.cursorSmoothing),
    cursorAutoHide: presentOr(stored.cursorAutoHide, d.cursorAutoHide),
    cursorHideDelay: numberOr(s.cursorHideDelay, d.cursorHideDelay),
    cursorFx: normalizeCursorFx(stored.cursorFx, stored.clickRipples === true),
    zoomBlur: numberOr(s.zoomBlur, d.zoomBlur),
    zoomFollow: layOver(defaultZoomFollow(), stored.zoomFollow),
    keystrokes: normalizeKeystrokes(stored.keystrokes),
    webcam: normalizeWebcamStyle(stored.webcam),
  };
}
