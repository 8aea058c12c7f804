// Text overlays drawn over the video.
import { type FontKey } from "../fonts";
import { boolOr, fontKeyOr, numberOr, oneOf, stringOr } from "../guards";
import { storedElement } from "./stored";

export const textAligns = ["left", "center", "right"] as const;
export const textAnimOuts = ["same", "fade", "none"] as const;
export const textGradients = ["none", "vertical", "horizontal"] as const;
export const textIdles = ["none", "float", "pulse", "shimmer"] as const;

export interface TextOverlayFields {
  text: string;
  x: number;
  y: number;
  size: number;
  font: FontKey;
  weight: number;
  color: string;
  bg: string;
  bgOpacity: number;
  bgRadius: number;
  align: (typeof textAligns)[number];
  /** An entrance animation key. */
  anim: string;
  animOut: (typeof textAnimOuts)[number];
  animDur: number;
  rotate: number;
  letterSpacing: number;
  lineHeight: number;
  shadow: number;
  outline: number;
  outlineColor: string;
  maxWidth: number;
  uppercase: boolean;
  accent: string;
  /** A look key. */
  look: string;
  opacity: number;
  italic: boolean;
  color2: string;
  gradient: (typeof textGradients)[number];
  glow: number;
  glowColor: string;
  shadowColor: string;
  bgPad: number;
  bgBorder: number;
  bgBorderColor: string;
  underline: boolean;
  idle: (typeof textIdles)[number];
  animOutDur: number;
}

export interface TextOverlay extends TextOverlayFields {
  id: string;
  start: number;
  end: number;
}

/** The fields a new text overlay starts from; also the fallbacks of a stored one. */
export const textOverlayDefaults: Readonly<TextOverlayFields> = {
  text: "Your text",
  x: 0.5,
  y: 0.5,
  size: 0.08,
  font: "manrope",
  weight: 800,
  color: "#ffffff",
  bg: "none",
  bgOpacity: 0.85,
  bgRadius: 0.5,
  align: "center",
  anim: "rise",
  animOut: "same",
  animDur: 0.6,
  rotate: 0,
  letterSpacing: 0,
  lineHeight: 1.15,
  shadow: 0.5,
  outline: 0,
  outlineColor: "#141414",
  maxWidth: 0.8,
  uppercase: false,
  accent: "#ffd640",
  look: "title",
  opacity: 1,
  italic: false,
  color2: "#ffd640",
  gradient: "none",
  glow: 0,
  glowColor: "#ffd640",
  shadowColor: "#000000",
  bgPad: 1,
  bgBorder: 0,
  bgBorderColor: "#ffffff",
  underline: false,
  idle: "none",
  animOutDur: 0,
};

export function normalizeTextOverlay(v: unknown): TextOverlay | null {
  const o = storedElement(v);
  if (!o) return null;
  const d = textOverlayDefaults;
  return {
    id: o.id,
    start: numberOr(o.start, 0),
    end: numberOr(o.end, 1),
    text: stringOr(o.text, d.text),
    x: numberOr(o.x, d.x),
    y: numberOr(o.y, d.y),
    size: numberOr(o.size, d.size),
    font: fontKeyOr(o.font, d.font),
    weight: numberOr(o.weight, d.weight),
    color: stringOr(o.color, d.color),
    bg: stringOr(o.bg, d.bg),
    bgOpacity: numberOr(o.bgOpacity, d.bgOpacity),
    bgRadius: numberOr(o.bgRadius, d.bgRadius),
    align: oneOf(o.align, textAligns, d.align),
    anim: stringOr(o.anim, d.anim),
    animOut: oneOf(o.animOut, textAnimOuts, d.animOut),
    animDur: numberOr(o.animDur, d.animDur),
    rotate: numberOr(o.rotate, d.rotate),
    letterSpacing: numberOr(o.letterSpacing, d.letterSpacing),
    lineHeight: numberOr(o.lineHeight, d.lineHeight),
    shadow: numberOr(o.shadow, d.shadow),
    outline: numberOr(o.outline, d.outline),
    outlineColor: stringOr(o.outlineColor, d.outlineColor),
    maxWidth: numberOr(o.maxWidth, d.maxWidth),
    uppercase: boolOr(o.uppercase, d.uppercase),
    accent: stringOr(o.accent, d.accent),
    look: stringOr(o.look, d.look),
    opacity: numberOr(o.opacity, d.opacity),
    italic: boolOr(o.italic, d.italic),
    color2: stringOr(o.color2, d.color2),
    gradient: oneOf(o.gradient, textGradients, d.gradient),
    glow: numberOr(o.glow, d.glow),
    glowColor: stringOr(o.glowColor, d.glowColor),
    shadowColor: stringOr(o.shadowColor, d.shadowColor),
    bgPad: numberOr(o.bgPad, d.bgPad),
    bgBorder: numberOr(o.bgBorder, d.bgBorder),
    bgBorderColor: stringOr(o.bgBorderColor, d.bgBorderColor),
    underline: boolOr(o.underline, d.underline),
    idle: oneOf(o.idle, textIdles, d.idle),
    animOutDur: numberOr(o.animOutDur, d.animOutDur),
  };
}
