// Where the camera sits: the bubble inside the card, the pane beside it, and the blend of two
// looks while one turns into the other.
import type { WebcamStyle } from "../../../model/webcamStyle";
import type { Rect } from "../../types";
import { lookMode, numOr } from "./values";

const clamp = (v: number, lo: number, hi: number): number => Math.min(Math.max(v, lo), hi);

export interface SplitLayout {
  cam: Rect;
  screen: Rect;
}

/** The webcam pane on its side of the area and the screen box on the other, the gap between. */
export function splitLayout(
  look: Pick<WebcamStyle, "splitGap" | "splitRatio" | "splitSide">,
  area: Rect,
  minSide: number,
): SplitLayout {
  const g = Math.max(0, numOr(look.splitGap, 0)) * minSide;
  const share = clamp(numOr(look.splitRatio, 0.4), 0.2, 0.8);
  const side = look.splitSide;
  const { x, y, w, h } = area;
  if (side === "top" || side === "bottom") {
    const pane = Math.max(0, (h - g) * share);
    const rest = Math.max(0, h - g - pane);
    return side === "top"
      ? { cam: { x, y, w, h: pane }, screen: { x, y: y + h - rest, w, h: rest } }
      : { cam: { x, y: y + h - pane, w, h: pane }, screen: { x, y, w, h: rest } };
  }
  const pane = Math.max(0, (w - g) * share);
  const rest = Math.max(0, w - g - pane);
  return side === "left"
    ? { cam: { x, y, w: pane, h }, screen: { x: x + w - rest, y, w: rest, h } }
    : { cam: { x: x + w - pane, y, w: pane, h }, screen: { x, y, w: rest, h } };
}

type BubbleFields = Pick<WebcamStyle, "size" | "aspect" | "free" | "fx" | "fy" | "position" | "offsetX" | "offsetY">;

/** The bubble inside the card (x, y, w, h); at most a quarter of it leaves the card on each axis. */
export function bubbleRect(look: BubbleFields, x: number, y: number, w: number, h: number): Rect {
  const bh = Math.max(24, look.size * h);
  const bw = bh * clamp(look.aspect, 0.4, 2.5);
  const m = 0.035 * h;
  let left: number;
  let top: number;
  if (look.free) {
    left = x + look.fx * w - bw / 2;
    top = y + look.fy * h - bh / 2;
  } else {
    const cell = typeof look.position === "string" ? look.position : "br";
    const [row, col] = [cell[0], cell[1]];
    left = col === "l" ? x + m : col === "r" ? x + w - m - bw : x + (w - bw) / 2;
    top = row === "t" ? y + m : row === "b" ? y + h - m - bh : y + (h - bh) / 2;
    left += look.offsetX * w;
    top += look.offsetY * h;
  }
  return {
    x: clamp(left, x - 0.25 * bw, x + w - 0.75 * bw),
    y: clamp(top, y - 0.25 * bh, y + h - 0.75 * bh),
    w: bw,
    h: bh,
  };
}

/** The camera's rectangle for a look: its bubble in the card base, its split pane, or the card base. */
export function lookRect(look: WebcamStyle, base: Rect, area: Rect, minSide: number): Rect {
  switch (lookMode(look)) {
    case "split":
      return splitLayout(look, area, minSide).cam;
    case "full":
      return { ...base };
    default:
      return bubbleRect(look, base.x, base.y, base.w, base.h);
  }
}

export function lerpRect(a: Rect, b: Rect, k: number): Rect {
  return { x: a.x + (b.x - a.x) * k, y: a.y + (b.y - a.y) * k, w: a.w + (b.w - a.w) * k, h: a.h + (b.h - a.h) * k };
}

// The numbers that glide from one look to the next, with what a missing one reads as.
const BLENDED: [keyof WebcamStyle, number][] = [
  ["offsetX", 0],
  ["offsetY", 0],
  ["size", 0.22],
  ["aspect", 1],
  ["rotate", 0],
  ["opacity", 1],
  ["borderWidth", 0.3],
  ["camZoom", 1],
  ["camPanX", 0],
  ["camPanY", 0],
  ["backdropSize", 0.35],
  ["screenDim", 0],
  ["screenBlur", 0],
  ["grayscale", 0],
  ["brightness", 1],
  ["contrast", 1],
  ["saturation", 1],
];
// Switches and colours cannot glide: they change over halfway.
const SWITCHED = ["border", "shadow", "mirror", "borderColor", "backdrop", "backdropColor"] as const;

/** b with a's numbers moved towards it by k; switches and colours are a's until k reaches 0.5. */
export function blendWebcamStyle(a: WebcamStyle, b: WebcamStyle, k: number): WebcamStyle {
  const out: WebcamStyle = { ...b };
  for (const [key, d] of BLENDED) {
    const [va, vb] = [numOr(a[key], d), numOr(b[key], d)];
    out[key] = va + (vb - va) * k;
  }
  if (k < 0.5) for (const key of SWITCHED) out[key] = a[key];
  return out;
}
