// The preview canvas: its on-screen box inside the preview area and its backing size in device pixels.
import type { PreviewMode, Size } from "./types";

/** Room left round the canvas inside the preview area, per axis. */
const HOLDER_MARGIN = 40;
const MIN_HOLDER = 60;
const MIN_BACKING = 480;
const MAX_BACKING = 3200;
const MAX_SCALE = 3;

const positive = (v: number): boolean => Number.isFinite(v) && v > 0;

/** The aspect the canvas shows: the content while cropping, the bare picture while an area is edited, else the project's. */
export function previewAspect(mode: PreviewMode, contentSize: Size, pictureSize: Size, projectAspect: number): number {
  const ratio = (s: Size) => s.w / s.h;
  const a = mode.kind === "crop" ? ratio(contentSize) : mode.kind === "none" ? projectAspect : ratio(pictureSize);
  return positive(a) ? a : 16 / 9;
}

/** The canvas's on-screen box: the aspect fitted into the area less its margin; null when the area has no room. */
export function holderSize(areaWidth: number, areaHeight: number, aspect: number): Size | null {
  const boxW = areaWidth - HOLDER_MARGIN;
  const boxH = areaHeight - HOLDER_MARGIN;
  if (!(boxW > 0 && boxH > 0)) return null;
  const a = positive(aspect) ? aspect : 16 / 9;
  let w = boxW;
  let h = w / a;
  if (h > boxH) {
    h = boxH;
    w = h * a;
  }
  return { w: Math.max(MIN_HOLDER, Math.floor(w)), h: Math.max(MIN_HOLDER, Math.floor(h)) };
}

/** The canvas's backing size: the holder times the device pixel ratio (at most 3), its long side kept within 480..3200. */
export function previewCanvasSize(aspect: number, holderWidth: number | null, holderHeight: number | null, dpr: number): Size {
  const a = positive(aspect) ? aspect : 16 / 9;
  const s = Math.min(MAX_SCALE, Math.max(1, Number.isFinite(dpr) ? dpr : 1));
  const c = (v: number) => Math.round(Math.min(MAX_BACKING, Math.max(MIN_BACKING, v)));
  if (a >= 1) {
    const w = c((holderWidth ?? 1600 / s) * s);
    return { w, h: Math.max(1, Math.round(w / a)) };
  }
  const h = c((holderHeight ?? 1400 / s) * s);
  return { w: Math.max(1, Math.round(h * a)), h };
}

/** On-screen pixels per canvas pixel, for the preview's handles; 1 before the holder is measured. */
export function handleScale(holder: Size | null, canvas: Size): number {
  return holder && canvas.w > 0 ? holder.w / canvas.w : 1;
}
