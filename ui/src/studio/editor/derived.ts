// Values of the editor worked out from its state that the operations do not read: where the
// picture begins in the video, what the compositor draws, and the output time the transport shows.
import type { RecordingMeta } from "../../bridge/types";
import type { EditTimeline } from "../../model/editList";
import type { ProjectCrop } from "../../model/project";
import type { ComposeInput, PointerTrack } from "../../render/types";
import type { SectionPreview } from "../preview/types";
import type { EditorState } from "./state";

/** Where the picture begins in the video's pixels: the recording's crop, then the project's. */
export function sourceOffsetOf(meta: Pick<RecordingMeta, "crop">, crop: ProjectCrop | null): { x: number; y: number } {
  return { x: (meta.crop?.x ?? 0) + (crop?.x ?? 0), y: (meta.crop?.y ?? 0) + (crop?.y ?? 0) };
}

export type ComposeFields = Pick<
  EditorState,
  "zooms" | "blurs" | "cams" | "webcamSegs" | "pops" | "fx" | "texts" | "inserts" | "style" | "duration"
>;

export function composeInputOf(
  meta: RecordingMeta,
  state: ComposeFields,
  drawingTrack: PointerTrack | null,
): ComposeInput | null {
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

export function shownOutputTime(timeline: EditTimeline, time: number, preview: SectionPreview | null): number {
  if (preview) {
    const span = timeline.insertSpan(preview.id);
    if (span) return span.start + preview.local;
  }
  return timeline.srcToOut(time);
}
