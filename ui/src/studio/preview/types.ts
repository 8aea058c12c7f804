// What the preview's frame loop and playback operations read from the editor and tell it back.
// The editor owns the state; the loop reads the latest values each frame through `read()`.
import type { AudioKind, AudioLayer } from "../../media/audio";
import type { ClipSpan } from "../../model/elements/clip";
import type { BlurRegion } from "../../model/elements/blur";
import type { EditTimeline } from "../../model/editList";
import type { RenderEnv } from "../../render/env";
import type { ComposeInput, FrameLayout, PointerTrack } from "../../render/types";

/** The section between clips shown instead of the video, and its local time in seconds. */
export interface SectionPreview {
  id: string;
  local: number;
}

/** The webcam take placed in video time. */
export interface WebcamTake {
  url: string;
  startVideoSec: number;
  duration: number;
}

/** Which picture the preview shows instead of the composed frame while an area is edited. */
export type PreviewMode =
  | { kind: "none" }
  | { kind: "crop" }
  | { kind: "blur"; region: BlurRegion }
  /** A zoom target, a pop-out area or an effect area. */
  | { kind: "area" };

export interface Size {
  w: number;
  h: number;
}

/** The section media and the background clip the loop keeps in step (the studio's MediaCache). */
export interface PreviewMedia {
  /** The cached video element of a file of the recordings folder, when it is a video. */
  video(file: string): HTMLVideoElement | null;
}

/** The editor's values the loop reads on every frame. */
export interface PreviewInputs {
  exporting: boolean;
  canvas: HTMLCanvasElement | null;
  video: HTMLVideoElement | null;
  ready: boolean;
  /** Null until the pointer track has loaded. */
  compose: ComposeInput | null;
  /** The drawing track (smoothed, key-filtered, crop-shifted). */
  track: PointerTrack | null;
  mode: PreviewMode;
  /** The recording's content area inside the video (its crop, or the whole video). */
  contentOrigin: { x: number; y: number };
  contentSize: Size;
  pictureSize: Size;
  /** Where the picture begins in the video's pixels. */
  sourceOffset: { x: number; y: number };
  clipSpans: readonly ClipSpan[];
  timeline: EditTimeline;
  /** Source seconds: the trim end. */
  duration: number;
  /** The editor frame rate. */
  fps: number;
  layers: readonly AudioLayer[];
  audioElements: ReadonlyMap<AudioKind, HTMLMediaElement>;
  webcamElement: HTMLVideoElement | null;
  webcamTake: WebcamTake | null;
  media: PreviewMedia;
  /** Changes when a picture, a font or a cached media element becomes ready (readiness.ts). */
  mediaVersion: number;
  /** The FrameLayout record composeFrame fills; the preview handles read it. */
  layout: FrameLayout;
  env: RenderEnv;
}

/** What playback changes in the editor's React state. */
export interface PlaybackSink {
  setTime(t: number): void;
  setPlaying(playing: boolean): void;
  setSectionPreview(preview: SectionPreview | null): void;
}

/** The playback operations the editor hands its children (transport, timeline, shortcuts, panels). */
export interface PlaybackOps {
  togglePlay(): void;
  seekSource(t: number): void;
  seekOutput(T: number): void;
  stepFrames(n: number): void;
  goToStart(): void;
  goToEnd(): void;
  stop(): void;
  startSectionPreview(id: string, local: number, playing: boolean): void;
  endSectionPreview(resume: boolean): void;
  /**
   * The playhead is held (true: pointer down on the timeline) or let go. Seeks while it is held
   * are a drag: drawn from the decoder's window, the element seeking once, where the drag ends.
   * A click (down, no move, up) seeks the element alone.
   */
  scrub(held: boolean): void;
}
