// The derived values of one editor, each recomputed only when its own inputs change (the
// playhead moves every frame; the drawing track must not be rebuilt for it).
import type { RecordingMeta } from "../../bridge/types";
import type { TrimmedClip } from "../../model/clips";
import type { EditTimeline } from "../../model/editList";
import type { ComposeInput, PointerTrack } from "../../render/types";
import type { Size } from "../preview/types";
import { aspectRatio } from "./aspect";
import {
  clipSpansOf,
  composeInputOf,
  contentSizeOf,
  drawingTrackOf,
  editTimelineOf,
  editorFps,
  pictureSizeOf,
  sourceOffsetOf,
  webcamRangeOf,
} from "./derived";
import type { EditorState } from "./state";

export interface Derived {
  contentSize: Size;
  pictureSize: Size;
  sourceOffset: { x: number; y: number };
  drawingTrack: PointerTrack | null;
  aspect: number;
  compose: ComposeInput | null;
  clipSpans: TrimmedClip[];
  timeline: EditTimeline;
  fps: number;
  webcamRange: { start: number; end: number } | null;
}

function memo<A extends readonly unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  let last: A | null = null;
  let value: R;
  return (...args: A) => {
    if (!last || args.length !== last.length || args.some((a, i) => a !== last![i])) {
      value = fn(...args);
      last = args;
    }
    return value;
  };
}

export function createDeriver(meta: RecordingMeta): (state: EditorState) => Derived {
  const contentSize = contentSizeOf(meta);
  const fps = editorFps(meta);
  const picture = memo((crop: EditorState["crop"]) => ({ size: pictureSizeOf(meta, crop), offset: sourceOffsetOf(meta, crop) }));
  const track = memo((t: PointerTrack | null, smoothing: number, mode: unknown, crop: EditorState["crop"]) =>
    t ? drawingTrackOf(t, smoothing, mode, crop) : null,
  );
  const aspect = memo(aspectRatio);
  const spans = memo(clipSpansOf);
  const timeline = memo(editTimelineOf);
  const range = memo(webcamRangeOf);
  const compose = memo(
    (
      s: Pick<
        EditorState,
        "zooms" | "blurs" | "cams" | "webcamSegs" | "pops" | "fx" | "texts" | "inserts" | "style" | "duration"
      >,
      drawing: PointerTrack | null,
    ) => composeInputOf(meta, s as EditorState, drawing),
  );
  const composeFields = memo(
    (
      zooms: EditorState["zooms"],
      blurs: EditorState["blurs"],
      cams: EditorState["cams"],
      webcamSegs: EditorState["webcamSegs"],
      pops: EditorState["pops"],
      fx: EditorState["fx"],
      texts: EditorState["texts"],
      inserts: EditorState["inserts"],
      style: EditorState["style"],
      duration: number,
    ) => ({ zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts, style, duration }),
  );

  return (s) => {
    const pic = picture(s.crop);
    const drawingTrack = track(s.track, s.style.cursorSmoothing, s.style.keystrokes.mode, s.crop);
    const clipSpans = spans(s.clips, s.duration);
    const fields = composeFields(s.zooms, s.blurs, s.cams, s.webcamSegs, s.pops, s.fx, s.texts, s.inserts, s.style, s.duration);
    return {
      contentSize,
      pictureSize: pic.size,
      sourceOffset: pic.offset,
      drawingTrack,
      aspect: aspect(s.aspectKey, s.customAR, pic.size),
      compose: compose(fields, drawingTrack),
      clipSpans,
      timeline: timeline(clipSpans, s.inserts, s.duration),
      fps,
      webcamRange: range(s.webcamTake, s.duration),
    };
  };
}
