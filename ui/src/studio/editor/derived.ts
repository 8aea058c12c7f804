// Values worked out from the editor's state and the recording's meta; recomputed when their inputs change.
import type { RecordingMeta } from "../../bridge/types";
import { trimClips, type TrimmedClip } from "../../model/clips";
import { buildEditTimeline, type EditTimeline } from "../../model/editList";
import type { Section } from "../../model/elements/section";
import type { Clip } from "../../model/elements/clip";
import type { ProjectCrop } from "../../model/project";
import { smoothPointerTrack } from "../../render/camera/smoothing";
import { filterKeysForMode } from "../../render/drawers/keystrokes";
import type { ComposeInput, PointerTrack } from "../../render/types";
import type { SectionPreview, Size, WebcamTake } from "../preview/types";
import type { EditorState } from "./state";

type CropMeta = Pick<RecordingMeta, "width" | "height" | "crop">;

export function contentSizeOf(meta: CropMeta): Size {
  return meta.crop ? { w: meta.crop.width, h: meta.crop.height } : { w: meta.width, h: meta.height };
}

export function pictureSizeOf(meta: CropMeta, crop: ProjectCrop | null): Size {
  return crop ? { w: crop.w, h: crop.h } : contentSizeOf(meta);
}

/** Where the picture begins in the video's pixels: the recording's crop, then the project's. */
export function sourceOffsetOf(meta: CropMeta, crop: ProjectCrop | null): { x: number; y: number } {
  return { x: (meta.crop?.x ?? 0) + (crop?.x ?? 0), y: (meta.crop?.y ?? 0) + (crop?.y ?? 0) };
}

/** The loaded track as the drawers see it: smoothed, keys kept for the overlay's mode, in picture pixels. */
export function drawingTrackOf(track: PointerTrack, smoothing: number, keyMode: unknown, crop: ProjectCrop | null): PointerTrack {
  const smoothed = smoothPointerTrack(track, smoothing);
  const keys = filterKeysForMode(smoothed.keys, keyMode);
  if (!crop) return { ...smoothed, keys };
  return {
    ...smoothed,
    x: smoothed.x.map((x) => x - crop.x),
    y: smoothed.y.map((y) => y - crop.y),
    clicks: smoothed.clicks.map((c) => ({ ...c, x: c.x - crop.x, y: c.y - crop.y })),
    keys,
  };
}

export function composeInputOf(meta: RecordingMeta, state: EditorState, drawingTrack: PointerTrack | null): ComposeInput | null {
  if (!drawingTrack) return null;
  const { zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts, style, duration } = state;
  return {
    meta,
    track: drawingTrack,
    trimStart: 0,
    trimEnd: duration,
    zooms,
    blurs,
    cams,
    webcamSegs,
    pops,
    fx,
    texts,
    inserts,
    style,
  };
}

export function clipSpansOf(clips: readonly Clip[], duration: number): TrimmedClip[] {
  return trimClips(clips, 0, duration);
}

/** With no clip left the whole video plays once, so the edit is never empty. */
export function editTimelineOf(spans: readonly TrimmedClip[], sections: readonly Section[], duration: number): EditTimeline {
  const clips = spans.length > 0 ? spans : [{ start: 0, end: duration, speed: 1 }];
  return buildEditTimeline(clips, sections);
}

export function shownOutputTime(timeline: EditTimeline, time: number, preview: SectionPreview | null): number {
  if (preview) {
    const span = timeline.insertSpan(preview.id);
    if (span) return span.start + preview.local;
  }
  return timeline.srcToOut(time);
}

export function editorFps(meta: Pick<RecordingMeta, "fps">): number {
  const fps = Number.isFinite(meta.fps) && meta.fps > 0 ? meta.fps : 30;
  return Math.max(1, Math.round(fps));
}

/** The part of the video the webcam take covers, or null without a take. */
export function webcamRangeOf(take: WebcamTake | null, duration: number): { start: number; end: number } | null {
  if (!take) return null;
  return { start: Math.max(0, take.startVideoSec), end: Math.min(duration, take.startVideoSec + take.duration) };
}
