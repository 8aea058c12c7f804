// The project crop: a rectangle of the recording's content, in content pixels.
import type { ProjectCrop } from "../../model/project";
import type { Size } from "../preview/types";
import { contentSizeOf } from "./derived";
import type { OpResult } from "./result";
import type { EditorState } from "./state";

/** Within this many pixels of the whole content a crop is no crop. */
const wholeSlack = 2;

// The encoder wants an even picture: the largest even size that fits, at least 2.
const evenAtMost = (v: number) => Math.max(2, Math.floor(v / 2) * 2);

/**
 * Whole pixels, an even width and height, and kept inside the content: rounding a width up at the
 * right edge must not reach past it (in region mode the video holds the whole monitor around it).
 * Also applied to a crop read from a project file.
 */
export function fitCrop(rect: ProjectCrop, content: Size): ProjectCrop {
  const w = Math.min(evenAtMost(Math.round(rect.w / 2) * 2), evenAtMost(content.w));
  const h = Math.min(evenAtMost(Math.round(rect.h / 2) * 2), evenAtMost(content.h));
  const x = Math.min(Math.max(0, Math.round(rect.x)), Math.max(0, content.w - w));
  const y = Math.min(Math.max(0, Math.round(rect.y)), Math.max(0, content.h - h));
  return { x, y, w, h };
}

/** What applying a rectangle stores: null when it is the whole content within 2 pixels. */
export function croppedTo(rect: ProjectCrop, content: Size): ProjectCrop | null {
  const whole = rect.x <= 1 && rect.y <= 1 && rect.w >= content.w - wholeSlack && rect.h >= content.h - wholeSlack;
  return whole ? null : fitCrop(rect, content);
}

export function startCrop(state: EditorState): OpResult {
  const content = contentSizeOf(state);
  const cropRect = state.crop ? { ...state.crop } : { x: 0, y: 0, w: content.w, h: content.h };
  return { state: { ...state, cropRect, cropMode: true }, actions: [{ kind: "stop" }] };
}

/** Applies the rectangle being edited (or the one given). */
export function applyCrop(state: EditorState, rect: ProjectCrop | null = state.cropRect): OpResult {
  const crop = rect ? croppedTo(rect, contentSizeOf(state)) : state.crop;
  return { state: { ...state, crop, cropMode: false }, actions: [] };
}

export function removeCrop(state: EditorState): OpResult {
  return { state: { ...state, crop: null, cropRect: null, cropMode: false }, actions: [] };
}

export function cancelCrop(state: EditorState): OpResult {
  return { state: { ...state, cropMode: false }, actions: [] };
}
