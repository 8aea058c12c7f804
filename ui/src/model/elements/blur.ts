// Privacy blur regions.
import { numberOr } from "../guards";
import { storedElement } from "./stored";

export interface BlurRegion {
  id: string;
  start: number;
  end: number;
  x: number;
  y: number;
  w: number;
  h: number;
  strength: number;
  feather: number;
}

export function normalizeBlurRegion(v: unknown): BlurRegion | null {
  const b = storedElement(v);
  if (!b) return null;
  return {
    id: b.id,
    start: numberOr(b.start, 0),
    end: numberOr(b.end, 1),
    x: numberOr(b.x, 0.3),
    y: numberOr(b.y, 0.3),
    w: numberOr(b.w, 0.4),
    h: numberOr(b.h, 0.25),
    strength: numberOr(b.strength, 0.7),
    feather: numberOr(b.feather, 0.35),
  };
}
