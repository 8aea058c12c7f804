// How a bubble moves on its own: idle motion, fading during zooms, getting out of the pointer's
// way, and the pop of a morph entrance or exit that has no other camera to bend from.
import { easeOutBack } from "../../../base/easing";
import { clamp01, smoothstep } from "../../../base/math";
import type { WebcamStyle } from "../../../model/webcamStyle";
import { pointerAt } from "../../camera/pointer";
import type { CropRect, PointerTrack, Rect } from "../../types";
import { bubbleRect } from "./layout";
import type { WebcamState } from "./state";

export interface BubbleBehaviour {
  /** Offset in canvas pixels. */
  ox: number;
  oy: number;
  alpha: number;
  /** Uniform scale and tilt (radians) about the bubble's centre. */
  scale: number;
  rot: number;
}

const DODGE_TAPS = 8;
const DODGE_STEP_S = 0.05;

/** The share of the last 0.35 s the pointer spent under the bubble (grown by a quarter of its size). */
function pointerUnder(track: PointerTrack, t: number, crop: CropRect, w: number, h: number, grown: Rect): number {
  let sum = 0;
  for (let j = 0; j < DODGE_TAPS; j++) {
    const p = pointerAt(track, t - DODGE_STEP_S * j);
    if (!p) continue;
    const cx = ((p.x - crop.sx) / crop.sw) * w;
    const cy = ((p.y - crop.sy) / crop.sh) * h;
    if (cx >= grown.x && cx <= grown.x + grown.w && cy >= grown.y && cy <= grown.y + grown.h) sum += 1 / DODGE_TAPS;
  }
  return sum;
}

/** The bubble's behaviour on a card of w × h; the zoom scale is the larger of the crop and push cameras'. */
export function bubbleBehaviour(
  look: WebcamStyle,
  t: number,
  track: PointerTrack,
  crop: CropRect,
  w: number,
  h: number,
  zoomScale: number,
  state: Pick<WebcamState, "progress" | "previous" | "kind" | "out">,
): BubbleBehaviour {
  const b: BubbleBehaviour = { ox: 0, oy: 0, alpha: 1, scale: 1, rot: 0 };
  const r = bubbleRect(look, 0, 0, w, h);
  const m = Math.min(r.w, r.h);
  if (look.motion === "float") {
    b.oy = Math.sin(1.4 * t) * 0.05 * m;
    b.rot = Math.sin(0.9 * t) * 0.02;
  } else if (look.motion === "breathe") b.scale = 1 + Math.sin(2.1 * t) * 0.02;

  if (look.hideOnZoom) b.alpha *= 1 - 0.92 * clamp01((zoomScale - 1.02) / 0.3);

  if (look.dodge !== "none") {
    const g = 0.25 * m;
    const f = smoothstep(pointerUnder(track, t, crop, w, h, { x: r.x - g, y: r.y - g, w: r.w + 2 * g, h: r.h + 2 * g }));
    if (look.dodge === "fade") b.alpha *= 1 - 0.85 * f;
    // To the mirror place across the card's vertical centre line.
    else b.ox += (w - r.x - r.w - r.x) * f;
  }

  if (state.kind === "morph") {
    if (state.progress < 1 && !state.previous) b.scale *= 0.6 + 0.4 * easeOutBack(state.progress);
    if (state.out < 1) b.scale *= 0.6 + 0.4 * (1 - (1 - state.out) ** 3);
  }
  return b;
}
