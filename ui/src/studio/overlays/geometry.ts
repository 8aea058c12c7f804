// The overlays' arithmetic: menu placement, crop rectangles, zoom points and handle drags.
import { maxZoomKeys, type ZoomKey } from "../../model/elements/zoom";
import type { Rect } from "../../render/types";

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));
const clamp01 = (x: number) => clamp(x, 0, 1);

/** Pixels a menu keeps from the window's edges. */
export const menuMargin = 8;
/** The crop rectangle's least side, unless the content is shorter. */
export const minCropPx = 64;

/** The menu at the pointer, moved left to stay inside and opened upwards near the bottom. */
export function placeMenu(
  at: { x: number; y: number },
  size: { w: number; h: number },
  view: { w: number; h: number },
): { x: number; y: number } {
  const x = at.x + size.w > view.w - menuMargin ? Math.max(menuMargin, view.w - size.w - menuMargin) : at.x;
  const y = at.y + size.h > view.h - menuMargin ? Math.max(menuMargin, at.y - size.h) : at.y;
  return { x, y };
}

export interface CropRectPx {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** At least 64 × 64 (or the content's side when shorter) and inside the content. */
export function clampCropRect(r: CropRectPx, W: number, H: number): CropRectPx {
  const w = clamp(r.w, minCropPx, W);
  const h = clamp(r.h, minCropPx, H);
  return { x: clamp(r.x, 0, W - w), y: clamp(r.y, 0, H - h), w, h };
}

export type Corner = "tl" | "tr" | "bl" | "br";

/** The rectangle with one corner at p while the opposite corner stays. */
export function dragCorner(start: CropRectPx, corner: Corner, p: { x: number; y: number }, W: number, H: number): CropRectPx {
  const left = corner === "tl" || corner === "bl";
  const top = corner === "tl" || corner === "tr";
  // The pointer is held inside the content, so the opposite corner never has to move.
  const px = clamp(p.x, 0, W);
  const py = clamp(p.y, 0, H);
  const ox = left ? start.x + start.w : start.x;
  const oy = top ? start.y + start.h : start.y;
  const cx = left ? Math.min(px, ox - minCropPx) : Math.max(px, ox + minCropPx);
  const cy = top ? Math.min(py, oy - minCropPx) : Math.max(py, oy + minCropPx);
  return clampCropRect({ x: Math.min(cx, ox), y: Math.min(cy, oy), w: Math.abs(cx - ox), h: Math.abs(cy - oy) }, W, H);
}

export function moveCropRect(start: CropRectPx, dx: number, dy: number, W: number, H: number): CropRectPx {
  return clampCropRect({ ...start, x: start.x + dx, y: start.y + dy }, W, H);
}

/** Points spread evenly over the block, in their order. */
export function spreadKeys(keys: readonly ZoomKey[]): ZoomKey[] {
  const n = keys.length;
  return keys.map((k, i) => ({ ...k, t: n > 1 ? i / (n - 1) : 0 }));
}

/** A point added after the selected one; null when the zoom already has ten. */
export function addZoomKey(
  keys: readonly ZoomKey[],
  selected: number,
  cx: number,
  cy: number,
): { keys: ZoomKey[]; selected: number } | null {
  if (keys.length >= maxZoomKeys) return null;
  const after = keys.length === 0 ? -1 : clamp(selected, 0, keys.length - 1);
  const scale = after >= 0 ? keys[after].scale : 1.8;
  const next = [...keys.slice(0, after + 1), { t: 0, cx: clamp01(cx), cy: clamp01(cy), scale }, ...keys.slice(after + 1)];
  return { keys: spreadKeys(next), selected: after + 1 };
}

/** The point removed when more than two are left; null otherwise. */
export function removeZoomKey(keys: readonly ZoomKey[], index: number): { keys: ZoomKey[]; selected: number } | null {
  if (keys.length <= 2) return null;
  return { keys: spreadKeys(keys.filter((_, i) => i !== index)), selected: Math.max(0, index - 1) };
}

export function moveZoomKey(keys: readonly ZoomKey[], index: number, cx: number, cy: number): ZoomKey[] {
  return keys.map((k, i) => (i === index ? { ...k, cx: clamp01(cx), cy: clamp01(cy) } : k));
}

/** The bubble's centre moved by the travel, relative to the card; null without a card. */
export function bubbleMove(start: Rect, card: Rect, dx: number, dy: number): { fx: number; fy: number } | null {
  if (card.w <= 0) return null;
  const cx = start.x + start.w / 2 + dx;
  const cy = start.y + start.h / 2 + dy;
  return { fx: clamp((cx - card.x) / card.w, -0.1, 1.1), fy: clamp((cy - card.y) / card.h, -0.1, 1.1) };
}

/** The bubble's size as a share of the card's height, from its corner grip. */
export function bubbleResize(start: Rect, card: Rect, dx: number, dy: number): number {
  const T = Math.max(24, start.h + Math.max(dx, dy));
  return clamp(T / Math.max(1, card.h), 0.06, 0.9);
}

/** A box's centre moved by the travel, as fractions of the canvas. */
export function centreFraction(start: Rect, dx: number, dy: number, cw: number, ch: number): { x: number; y: number } {
  return { x: clamp01((start.x + start.w / 2 + dx) / cw), y: clamp01((start.y + start.h / 2 + dy) / ch) };
}

/** A layout entry that can place a box: a rectangle wider than 0. */
export function boxRect(v: unknown): Rect | null {
  if (typeof v !== "object" || v === null) return null;
  const r = v as Partial<Rect>;
  const ok = [r.x, r.y, r.w, r.h].every((n) => typeof n === "number" && Number.isFinite(n));
  return ok && (r.w as number) > 0 ? (r as Rect) : null;
}
