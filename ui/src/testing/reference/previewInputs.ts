// The preview's inputs for the reference edit over the reference recording in a video element,
// as the editor builds them: what the studio's loop test page and the preview benchmark page play.
import type { AudioKind, AudioLayer } from "../../media/audio";
import { MediaCache, wantedMedia } from "../../media/mediaCache";
import { trimClips } from "../../model/clips";
import { buildEditTimeline } from "../../model/editList";
import type { Project } from "../../model/project";
import { newFrameLayout } from "../../render/types";
import { studioRenderEnv } from "../../studio/preview/env";
import type { PreviewInputs, WebcamTake } from "../../studio/preview/types";
import { referenceComposeInput, referenceProject } from "./project";

export interface ReferencePreview {
  video: HTMLVideoElement;
  canvas: HTMLCanvasElement;
  /** The URL of a file of the recordings folder (section media, the background clip). */
  mediaUrl: (file: string) => string;
  /** The webcam take's element and where it starts in video seconds. */
  webcam?: { element: HTMLVideoElement; startVideoSec: number };
  /** The microphone's element and where it starts in video seconds. */
  mic?: { element: HTMLMediaElement; startVideoSec: number };
  project?: Project;
}

/** The reference edit's preview inputs; the media cache already asked for what its sections and background want. */
export function referencePreviewInputs({
  video,
  canvas,
  mediaUrl,
  webcam,
  mic,
  project = referenceProject(),
}: ReferencePreview): PreviewInputs {
  const compose = referenceComposeInput(project);
  const duration = Number.isFinite(video.duration) && video.duration > 0 ? video.duration : compose.meta.durationMs / 1000;
  const clipSpans = trimClips(project.clips, 0, duration);
  const cache = new MediaCache(mediaUrl);
  cache.update(wantedMedia(project.inserts, project.style.background));
  const layers: AudioLayer[] = [];
  const audioElements = new Map<AudioKind, HTMLMediaElement>();
  if (mic) {
    layers.push({
      kind: "mic",
      label: "Microphone",
      url: mic.element.src,
      startVideoSec: mic.startVideoSec,
      duration: mic.element.duration,
      enabled: true,
      volume: 1,
      gate: 0,
      normalize: false,
    } as unknown as AudioLayer);
    audioElements.set("mic", mic.element);
  }
  const webcamTake: WebcamTake | null = webcam
    ? { url: webcam.element.src, startVideoSec: webcam.startVideoSec, duration: webcam.element.duration }
    : null;
  return {
    exporting: false,
    canvas,
    video,
    ready: true,
    compose,
    track: compose.track,
    mode: { kind: "none" },
    contentOrigin: { x: 0, y: 0 },
    contentSize: { w: compose.meta.width, h: compose.meta.height },
    pictureSize: { w: compose.meta.width, h: compose.meta.height },
    sourceOffset: { x: 0, y: 0 },
    clipSpans,
    timeline: buildEditTimeline(clipSpans, project.inserts),
    duration,
    fps: 30,
    layers,
    audioElements,
    webcamElement: webcam?.element ?? null,
    webcamTake,
    media: cache,
    mediaVersion: 0,
    layout: newFrameLayout(),
    env: studioRenderEnv(cache, {}, 1),
  };
}
