// Zoom blocks of the zoom camera, optionally with a path of key points.
import { isFiniteNumber, isRecord, normalizeList, numberOr, presentOr, type StoredValue } from "../guards";
import { storedElement } from "./stored";

export interface ZoomKey {
  /** Fraction of the block, 0 … 1. */
  t: number;
  cx: number;
  cy: number;
  scale: number;
}

export interface ZoomBlock {
  id: string;
  start: number;
  end: number;
  scale: number;
  cx: number;
  cy: number;
  /** Kept as stored; truthy means the zoom follows the pointer. */
  follow: StoredValue;
  transition?: number;
  mode?: "push";
  path?: "hop";
  /** 2 to 10 points sorted by `t`. */
  keys?: ZoomKey[];
}

export const maxZoomKeys = 10;

export function normalizeZoomKey(v: unknown): ZoomKey | null {
  if (!isRecord(v)) return null;
  return {
    t: Math.min(1, Math.max(0, numberOr(v.t, 0))),
    cx: numberOr(v.cx, 0.5),
    cy: numberOr(v.cy, 0.5),
    scale: numberOr(v.scale, 1.8),
  };
}

export function normalizeZoomBlock(v: unknown): ZoomBlock | null {
  const z = storedElement(v);
  if (!z) return null;
  const block: ZoomBlock = {
    id: z.id,
    start: numberOr(z.start, 0),
    end: numberOr(z.end, 1),
    scale: numberOr(z.scale, 1.8),
    cx: numberOr(z.cx, 0.5),
    cy: numberOr(z.cy, 0.5),
    follow: presentOr(z.follow, false),
  };
  // Optional keys stay absent rather than undefined, so a saved file does not grow them.
  if (isFiniteNumber(z.transition)) block.transition = z.transition;
  if (z.mode === "push") block.mode = "push";
  if (z.path === "hop") block.path = "hop";
  const keys = normalizeList(z.keys, normalizeZoomKey)
    .sort((a, b) => a.t - b.t)
    .slice(0, maxZoomKeys);
  if (keys.length >= 2) block.keys = keys;
  return block;
}
