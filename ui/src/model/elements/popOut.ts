// Pop-outs: a region of the picture lifted out and enlarged.
import { boolOr, numberOr, oneOf, stringOr } from "../guards";
import { storedElement } from "./stored";

export const popOutEases = ["smooth", "snappy", "spring"] as const;

export interface PopOut {
  id: string;
  start: number;
  end: number;
  /** The source region. */
  x: number;
  y: number;
  w: number;
  h: number;
  scale: number;
  /** Centre of the enlarged copy. */
  tx: number;
  ty: number;
  dim: number;
  blur: number;
  radius: number;
  shadow: number;
  border: number;
  borderColor: string;
  transition: number;
  ease: (typeof popOutEases)[number];
  keepSource: boolean;
}

export function normalizePopOut(v: unknown): PopOut | null {
  const p = storedElement(v);
  if (!p) return null;
  return {
    id: p.id,
    start: numberOr(p.start, 0),
    end: numberOr(p.end, 1),
    x: numberOr(p.x, 0.3),
    y: numberOr(p.y, 0.3),
    w: numberOr(p.w, 0.3),
    h: numberOr(p.h, 0.2),
    scale: numberOr(p.scale, 1.8),
    tx: numberOr(p.tx, 0.5),
    ty: numberOr(p.ty, 0.5),
    dim: numberOr(p.dim, 0.55),
    blur: numberOr(p.blur, 0.4),
    radius: numberOr(p.radius, 0.12),
    shadow: numberOr(p.shadow, 0.7),
    border: numberOr(p.border, 0.2),
    borderColor: stringOr(p.borderColor, "#ffffff"),
    transition: numberOr(p.transition, 0.55),
    ease: oneOf(p.ease, popOutEases, "spring"),
    keepSource: boolOr(p.keepSource, true),
  };
}
