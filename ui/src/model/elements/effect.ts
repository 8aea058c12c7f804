// Effects: timed marks, lenses, frame looks and camera moves over the recording. Every effect
// carries every field whatever its kind, so switching kinds in the panel keeps the values.
import { boolOr, numberOr, oneOf, stringOr } from "../guards";
import { storedElement } from "./stored";

export const effectKinds = [
  "callout",
  "tooltip",
  "arrow",
  "trace",
  "loupe",
  "focus",
  "split",
  "reveal",
  "sticker",
  "confetti",
  "lowerthird",
  "steps",
  "shine",
  "glitch",
  "shake",
  "inset",
  "isolate",
  "colorpop",
  "hover",
  "underline",
  "selection",
  "check",
  "badge",
  "flash",
  "wiggle",
  "popup",
  "flip",
  "elastic",
  "jolt",
  "blurin",
  "dimmer",
  "counter",
  "keys",
  "vignette",
  "letterbox",
  "leak",
  "grain",
  "grade",
] as const;
export type EffectKind = (typeof effectKinds)[number];

export const effectShapes = ["circle", "rounded", "square", "pill", "hex"] as const;
export const effectPillShapes = ["pill", "rounded", "square", "plain"] as const;
export const effectBadges = ["left", "right", "none"] as const;
export const effectLeaders = ["straight", "elbow", "curve", "none"] as const;
export const effectStyles = ["sleek", "curve", "sketch", "ring", "glow", "burst"] as const;
export const effectMotions = ["pop", "bounce", "wiggle", "float", "spin"] as const;
export const effectSources = ["emoji", "image", "gif"] as const;
export const effectModes = ["pixelate", "blur", "solid", "dim"] as const;
export const effectDirections = ["left", "right", "up", "down", "center", "dissolve", "blinds", "pop"] as const;
export const effectCorners = ["tl", "tr", "bl", "br"] as const;
export const effectAnchors = ["center", "tl", "tr", "bl", "br", "top", "bottom", "left", "right"] as const;

export interface EffectFields {
  x: number;
  y: number;
  w: number;
  h: number;
  follow: boolean;
  text: string;
  body: string;
  number: number;
  count: number;
  strength: number;
  lx: number;
  ly: number;
  color: string;
  textColor: string;
  scale: number;
  size: number;
  softness: number;
  dim: number;
  shape: (typeof effectShapes)[number];
  side: "left" | "right";
  transition: number;
  flash: number;
  pillShape: (typeof effectPillShapes)[number];
  pillSize: number;
  badge: (typeof effectBadges)[number];
  leader: (typeof effectLeaders)[number];
  arrowHead: boolean;
  outline: boolean;
  style: (typeof effectStyles)[number];
  bob: number;
  motion: (typeof effectMotions)[number];
  source: (typeof effectSources)[number];
  file: string;
  rotate: number;
  reverse: boolean;
  mode: (typeof effectModes)[number];
  direction: (typeof effectDirections)[number];
  phase: number;
  corner: (typeof effectCorners)[number];
  variant: string;
  anchor: (typeof effectAnchors)[number];
}

export interface Effect extends EffectFields {
  id: string;
  start: number;
  end: number;
  kind: EffectKind;
}

/** The fields every new effect starts from; also the fallbacks of a stored effect. */
export const effectBaseDefaults: Readonly<EffectFields> = {
  x: 0.32,
  y: 0.3,
  w: 0.3,
  h: 0.22,
  follow: true,
  text: "Click here",
  body: "",
  number: 1,
  count: 3,
  strength: 0.5,
  lx: 0.72,
  ly: 0.18,
  color: "#ffd640",
  textColor: "#141414",
  scale: 0.5,
  size: 0.22,
  softness: 0.5,
  dim: 0.75,
  shape: "circle",
  side: "left",
  transition: 0.5,
  flash: 0.5,
  pillShape: "pill",
  pillSize: 1,
  badge: "left",
  leader: "straight",
  arrowHead: false,
  outline: true,
  style: "sleek",
  bob: 0.5,
  motion: "pop",
  source: "emoji",
  file: "",
  rotate: 0,
  reverse: false,
  mode: "pixelate",
  direction: "left",
  phase: 0.6,
  corner: "tr",
  variant: "",
  anchor: "center",
};

export function normalizeEffect(v: unknown): Effect | null {
  const e = storedElement(v);
  if (!e) return null;
  if (!(effectKinds as readonly unknown[]).includes(e.kind)) return null;
  const d = effectBaseDefaults;
  return {
    id: e.id,
    start: numberOr(e.start, 0),
    end: numberOr(e.end, 1),
    kind: e.kind as EffectKind,
    x: numberOr(e.x, d.x),
    y: numberOr(e.y, d.y),
    w: numberOr(e.w, d.w),
    h: numberOr(e.h, d.h),
    follow: boolOr(e.follow, d.follow),
    text: stringOr(e.text, d.text),
    body: stringOr(e.body, d.body),
    number: numberOr(e.number, d.number),
    count: numberOr(e.count, d.count),
    strength: numberOr(e.strength, d.strength),
    lx: numberOr(e.lx, d.lx),
    ly: numberOr(e.ly, d.ly),
    color: stringOr(e.color, d.color),
    textColor: stringOr(e.textColor, d.textColor),
    scale: numberOr(e.scale, d.scale),
    size: numberOr(e.size, d.size),
    softness: numberOr(e.softness, d.softness),
    dim: numberOr(e.dim, d.dim),
    shape: oneOf(e.shape, effectShapes, d.shape),
    side: e.side === "right" ? "right" : "left",
    transition: numberOr(e.transition, d.transition),
    flash: numberOr(e.flash, d.flash),
    pillShape: oneOf(e.pillShape, effectPillShapes, d.pillShape),
    pillSize: numberOr(e.pillSize, d.pillSize),
    badge: oneOf(e.badge, effectBadges, d.badge),
    leader: oneOf(e.leader, effectLeaders, d.leader),
    arrowHead: boolOr(e.arrowHead, d.arrowHead),
    outline: boolOr(e.outline, d.outline),
    style: oneOf(e.style, effectStyles, d.style),
    bob: numberOr(e.bob, d.bob),
    motion: oneOf(e.motion, effectMotions, d.motion),
    source: oneOf(e.source, effectSources, d.source),
    file: stringOr(e.file, d.file),
    rotate: numberOr(e.rotate, d.rotate),
    reverse: boolOr(e.reverse, d.reverse),
    mode: oneOf(e.mode, effectModes, d.mode),
    direction: oneOf(e.direction, effectDirections, d.direction),
    phase: numberOr(e.phase, d.phase),
    corner: oneOf(e.corner, effectCorners, d.corner),
    variant: stringOr(e.variant, d.variant),
    anchor: oneOf(e.anchor, effectAnchors, d.anchor),
  };
}
