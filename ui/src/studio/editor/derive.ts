// The derived values of one editor, each recomputed only when its own inputs change (the
// playhead moves every frame; the drawing track must not be rebuilt for it). The rules are the
// operations' own; this only keeps their results between renders.
import type { RecordingMeta } from "../../bridge/types";
import type { TrimmedClip } from "../../model/clips";
import type { EditTimeline } from "../../model/editList";
import type { ComposeInput, PointerTrack } from "../../render/types";
import { clipSpans, contentSizeOf, drawingTrack, editTimeline, editorFps, pictureSize, webcamRange } from "../ops";
import type { Size } from "../preview/types";
import { aspectRatio } from "./aspect";
import { composeInputOf, sourceOffsetOf, type ComposeFields } from "./derived";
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

type Crop = EditorState["crop"];

export function createDeriver(meta: RecordingMeta): (state: EditorState) => Derived {
  const contentSize = contentSizeOf({ meta });
  const fps = editorFps({ meta });
  const picture = memo((crop: Crop) => ({ size: pictureSize({ meta, crop }), offset: sourceOffsetOf(meta, crop) }));
  const aspect = memo(aspectRatio);
  const spans = memo((clips: EditorState["clips"], duration: number) => clipSpans({ clips, duration }));
  const timeline = memo((clips: EditorState["clips"], inserts: EditorState["inserts"], duration: number) =>
    editTimeline({ clips, inserts, duration }),
  );
  const range = memo((webcamTake: EditorState["webcamTake"], duration: number) => webcamRange({ webcamTake, duration }));
  const compose = memo((fields: ComposeFields, drawing: PointerTrack | null) => composeInputOf(meta, fields, drawing));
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
    ): ComposeFields => ({ zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts, style, duration }),
  );

  return (s) => {
    const pic = picture(s.crop);
    // Kept per track, smoothing, key mode and crop origin by the operations' own cache.
    const drawing = drawingTrack(s);
    const fields = composeFields(s.zooms, s.blurs, s.cams, s.webcamSegs, s.pops, s.fx, s.texts, s.inserts, s.style, s.duration);
    return {
      contentSize,
      pictureSize: pic.size,
      sourceOffset: pic.offset,
      drawingTrack: drawing,
      aspect: aspect(s.aspectKey, s.customAR, pic.size),
      compose: compose(fields, drawing),
      clipSpans: spans(s.clips, s.duration),
      timeline: timeline(s.clips, s.inserts, s.duration),
      fps,
      webcamRange: range(s.webcamTake, s.duration),
    };
  };
}
