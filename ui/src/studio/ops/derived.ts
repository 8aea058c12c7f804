// Values the operations read that follow from the state: sizes, the frame rate, the edit's
// timeline, the webcam's range and the pointer track as the drawers see it.
import { contentSize } from "../../bridge/meta";
import { trimClips, type TrimmedClip } from "../../model/clips";
import { buildEditTimeline, type EditTimeline } from "../../model/editList";
import { shiftPointerTrack } from "../../render/camera/pointer";
import { smoothPointerTrack } from "../../render/camera/smoothing";
import { filterKeysForMode } from "../../render/drawers/keystrokes";
import type { PointerTrack } from "../../render/types";
import type { Size } from "../preview/types";
import type { EditorState } from "./state";

export function contentSizeOf(state: Pick<EditorState, "meta">): Size {
  return contentSize(state.meta);
}

/** The project crop's size when set, else the content size. */
export function pictureSize(state: Pick<EditorState, "meta" | "crop">): Size {
  return state.crop ? { w: state.crop.w, h: state.crop.h } : contentSizeOf(state);
}

/** Whole frames per second, at least 1; 30 when the recording has none. */
export function editorFps(state: Pick<EditorState, "meta">): number {
  const fps = state.meta.fps;
  return Math.max(1, Math.round(Number.isFinite(fps) && fps > 0 ? fps : 30));
}

export function clipSpans(state: Pick<EditorState, "clips" | "duration">): TrimmedClip[] {
  return trimClips(state.clips, 0, state.duration);
}

export function editTimeline(state: Pick<EditorState, "clips" | "duration" | "inserts">): EditTimeline {
  const spans = clipSpans(state);
  return buildEditTimeline(spans.length > 0 ? spans : [{ start: 0, end: state.duration, speed: 1 }], state.inserts);
}

/** Where the webcam take plays in source time, or null without one. */
export function webcamRange(state: Pick<EditorState, "webcamTake" | "duration">): { start: number; end: number } | null {
  const take = state.webcamTake;
  if (!take) return null;
  return { start: Math.max(0, take.startVideoSec), end: Math.min(state.duration, take.startVideoSec + take.duration) };
}

interface DrawingEntry {
  smoothing: number;
  mode: unknown;
  dx: number;
  dy: number;
  track: PointerTrack;
}

// Smoothing walks the whole track, so it runs once per track, amount, mode and crop origin.
const drawingCache = new WeakMap<PointerTrack, DrawingEntry>();

/** The loaded track smoothed, its keys filtered by the overlay's mode, moved into the project crop. */
export function drawingTrack(state: Pick<EditorState, "track" | "style" | "crop">): PointerTrack | null {
  const loaded = state.track;
  if (!loaded) return null;
  const smoothing = state.style.cursorSmoothing;
  const mode = state.style.keystrokes.mode;
  const dx = state.crop?.x ?? 0;
  const dy = state.crop?.y ?? 0;
  const kept = drawingCache.get(loaded);
  if (kept && kept.smoothing === smoothing && kept.mode === mode && kept.dx === dx && kept.dy === dy) return kept.track;
  const shifted = shiftPointerTrack(smoothPointerTrack(loaded, smoothing), state.crop);
  const track: PointerTrack = { ...shifted, keys: filterKeysForMode(shifted.keys, mode) };
  drawingCache.set(loaded, { smoothing, mode, dx, dy, track });
  return track;
}
