// What the preview's frame loop reads from the editor on every frame.
import { newFrameLayout, type FrameLayout } from "../../render/types";
import type { RenderEnv } from "../../render/env";
import { mediaVersion } from "../preview/readiness";
import type { PreviewInputs, PreviewMedia, PreviewMode } from "../preview/types";
import type { EditorState } from "./state";
import type { EditorSession } from "./session";

export function previewModeOf(s: EditorState): PreviewMode {
  if (s.cropMode) return { kind: "crop" };
  if (s.editBlur) {
    const region = s.blurs.find((b) => b.id === s.editBlur);
    if (region) return { kind: "blur", region };
  }
  if (s.editZoom || s.editPop || s.editFx) return { kind: "area" };
  return { kind: "none" };
}

/** The loop's reader: the latest state, derived values and elements, with one layout record per editor. */
export function previewReader(
  session: EditorSession,
  canvas: () => HTMLCanvasElement | null,
  env: () => RenderEnv,
  media: PreviewMedia,
  layout: FrameLayout = newFrameLayout(),
): () => PreviewInputs {
  const origin = { x: session.meta.crop?.x ?? 0, y: session.meta.crop?.y ?? 0 };
  return () => {
    const s = session.state.get();
    const d = session.derived();
    // The page's deps make real media elements; the session only names the part it uses.
    return {
      exporting: s.exporting,
      canvas: canvas(),
      video: session.video() as HTMLVideoElement | null,
      ready: s.ready,
      compose: d.compose,
      track: d.drawingTrack,
      mode: previewModeOf(s),
      contentOrigin: origin,
      contentSize: d.contentSize,
      pictureSize: d.pictureSize,
      sourceOffset: d.sourceOffset,
      clipSpans: d.clipSpans,
      timeline: d.timeline,
      duration: s.duration,
      fps: d.fps,
      layers: s.layers,
      audioElements: session.audioElements() as ReadonlyMap<EditorState["layers"][number]["kind"], HTMLMediaElement>,
      webcamElement: session.webcam() as HTMLVideoElement | null,
      webcamTake: s.webcamTake,
      media,
      mediaVersion: mediaVersion(),
      layout,
      env: env(),
    };
  };
}
