// The zoom camera: how strongly each zoom block is in force, where it aims, how overlapping
// blocks combine, which part of the picture the card shows, and the motion blur of its travel.
import { clamp01, smoothstep } from "../../base/math";
import type { ZoomBlock } from "../../model/elements/zoom";
import type { CropRect, PointerTrack, ZoomCamera } from "../types";
import { pointerAt } from "./pointer";

const DEFAULT_TRANSITION_S = 0.75;
const MIN_HALF_S = 0.05;
const MAX_SCALE = 6;
const FOLLOW_WINDOW_S = 0.35;
const FOLLOW_TAPS = 12;
const BLUR_THRESHOLD = 0.0012;

export const restingCamera: ZoomCamera = Object.freeze({ scale: 1, cx: 0.5, cy: 0.5 });

function transitionOf(zoom: ZoomBlock): number {
  const v = zoom.transition;
  return typeof v === "number" && v > 0.01 ? v : DEFAULT_TRANSITION_S;
}

/** Eases in over `ease` seconds, holds, eases out; 0 outside (start, end). */
function easedSpan(start: number, end: number, ease: number, t: number): number {
  if (!(t > start && t < end)) return 0;
  return Math.min(smoothstep((t - start) / ease), smoothstep((end - t) / ease));
}

export function zoomBlockWeight(zoom: ZoomBlock, t: number): number {
  const ease = Math.min(transitionOf(zoom), Math.max(MIN_HALF_S, (zoom.end - zoom.start) / 2));
  return easedSpan(zoom.start, zoom.end, ease, t);
}

/** The in/out window pop-outs and effects share with the zoom blocks. */
export function smoothWindow(start: number, end: number, transition: number, t: number): number {
  const ease = Math.min(Math.max(MIN_HALF_S, transition), Math.max(MIN_HALF_S, (end - start) / 2));
  return easedSpan(start, end, ease, t);
}

/** A weighted mean of the last 0.35 s of pointer, newest heaviest: lags slightly, drops jitter. */
export function followPoint(track: PointerTrack, t: number): { x: number; y: number } | null {
  let sumW = 0;
  let sumX = 0;
  let sumY = 0;
  for (let l = 0; l < FOLLOW_TAPS; l++) {
    const f = l / (FOLLOW_TAPS - 1);
    const p = pointerAt(track, Math.max(0, t - f * FOLLOW_WINDOW_S));
    if (!p) continue;
    const w = 1 - 0.7 * f;
    sumW += w;
    sumX += w * p.x;
    sumY += w * p.y;
  }
  return sumW > 0 ? { x: sumX / sumW, y: sumY / sumW } : null;
}

/** Weight and aim of a block with points: each owns an equal slice and eases out at its borders. */
function pointsAim(zoom: ZoomBlock, keys: NonNullable<ZoomBlock["keys"]>, w: number, t: number) {
  const j = keys.length;
  const total = Math.max(0.001, zoom.end - zoom.start);
  const p = clamp01((t - zoom.start) / total);
  const slice = 1 / j;
  const n = Math.min(j - 1, Math.floor(p / slice));
  const local = (p - n * slice) / slice;
  const r = Math.max(0.001, Math.min(transitionOf(zoom), (total * slice) / 2) / (total * slice));
  return {
    w: Math.min(w, smoothstep(local / r), smoothstep((1 - local) / r)),
    x: keys[n].cx,
    y: keys[n].cy,
  };
}

/**
 * The camera from all blocks at t: zoom amounts add (capped at 6) and the aim is the mean of
 * the blocks' aims weighted by how much each zooms.
 */
export function zoomCameraAt(
  zooms: readonly ZoomBlock[],
  t: number,
  track: PointerTrack | null,
  widthPx: number,
  heightPx: number,
): ZoomCamera {
  let sumE = 0;
  let sumX = 0;
  let sumY = 0;
  for (const zoom of zooms) {
    let w = zoomBlockWeight(zoom, t);
    if (!(w > 0)) continue;
    let ax = zoom.cx;
    let ay = zoom.cy;
    if (zoom.keys && zoom.keys.length >= 2) {
      const aim = pointsAim(zoom, zoom.keys, w, t);
      w = aim.w;
      ax = aim.x;
      ay = aim.y;
    } else if (zoom.follow && track) {
      const p = followPoint(track, Math.min(zoom.end, Math.max(zoom.start, t)));
      // Not clamped: a pointer beyond a region recording's edge aims beyond the picture.
      if (p) {
        ax = p.x / widthPx;
        ay = p.y / heightPx;
      }
    }
    // A stored level under 1 would weigh its aim negatively and push the view off the picture.
    const e = w * Math.max(0, zoom.scale - 1);
    sumE += e;
    sumX += e * ax;
    sumY += e * ay;
  }
  if (!(sumE > 1e-6)) return { ...restingCamera };
  return { scale: Math.min(MAX_SCALE, 1 + sumE), cx: sumX / sumE, cy: sumY / sumE };
}

/** The aim is a fraction of the free travel, so any aim in [0, 1] keeps the view inside the picture. */
export function zoomSourceRect(camera: ZoomCamera, widthPx: number, heightPx: number): CropRect {
  const sw = widthPx / camera.scale;
  const sh = heightPx / camera.scale;
  return { sx: camera.cx * (widthPx - sw), sy: camera.cy * (heightPx - sh), sw, sh };
}

/** A scale about (x, y) for the push zoom; nothing when it would not show. */
export function pushTransform(scale: number, x: number, y: number): { s: number; tx: number; ty: number } | null {
  if (!(scale > 1.0005)) return null;
  return { s: scale, tx: x - x * scale, ty: y - y * scale };
}

/**
 * The crops to draw the picture through while the camera travels, spread over ±zoomBlur / 24 s
 * with the frame's own crop in the middle; nothing while the camera holds still.
 */
export function motionBlurSamples(
  zooms: readonly ZoomBlock[],
  t: number,
  track: PointerTrack | null,
  widthPx: number,
  heightPx: number,
  zoomBlur: number,
  crop: CropRect,
): CropRect[] | null {
  const z = clamp01(zoomBlur);
  if (!(z > 0.01)) return null;
  const half = z / 24;
  const cropAt = (time: number) =>
    zoomSourceRect(zoomCameraAt(zooms, Math.max(0, time), track, widthPx, heightPx), widthPx, heightPx);
  const a = cropAt(t - half);
  const b = cropAt(t + half);
  const travel = (Math.abs(a.sx - b.sx) + Math.abs(a.sy - b.sy) + 1.5 * Math.abs(a.sw - b.sw)) / Math.max(1, crop.sw);
  if (!(travel > BLUR_THRESHOLD)) return null;
  // Odd, so the frame's own crop sits in the middle; capped before the bit is set so it cannot wrap.
  const n = Math.max(5, Math.min(27, Math.round(travel * 560)) | 1);
  const mid = (n - 1) / 2;
  const out: CropRect[] = [];
  for (let i = 0; i < n; i++) out.push(i === mid ? crop : cropAt(t + (-1 + (2 * i) / (n - 1)) * half));
  return out;
}
