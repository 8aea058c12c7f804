// The studio's playback and frame loop on a page of its own: the reference edit over the reference
// recording in a video element, drawn onto a canvas as the editor draws it, beside a cold compose
// of the same inputs for the browser tests.
import { loadReferenceFaces } from "../render/composeScenes";
import { trimClips } from "../../src/model/clips";
import { buildEditTimeline } from "../../src/model/editList";
import { composeFrame } from "../../src/render/compose";
import { newFrameLayout, type ComposeInput } from "../../src/render/types";
import { MediaCache } from "../../src/media/mediaCache";
import { createPlayback, startFrameLoop, studioRenderEnv, type PreviewInputs } from "../../src/studio/preview";
import { followFonts, mediaVersion, onMediaReady } from "../../src/studio/preview/readiness";
import { referenceComposeInput, referenceProject } from "../../src/testing/reference";

declare global {
  interface Window {
    loop: typeof loop;
  }
}

let inputs: PreviewInputs | null = null;
let playback: ReturnType<typeof createPlayback> | null = null;
let composes = 0;

async function start(videoUrl: string, width: number, height: number): Promise<void> {
  await loadReferenceFaces();
  const video = document.createElement("video");
  video.muted = true;
  video.crossOrigin = "anonymous";
  video.preload = "auto";
  video.src = videoUrl;
  await new Promise((resolve, reject) => {
    video.onloadeddata = resolve;
    video.onerror = () => reject(new Error(`the video does not load: ${videoUrl}`));
  });
  const project = referenceProject();
  const compose = referenceComposeInput(project);
  const clipSpans = trimClips(project.clips, 0, video.duration);
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [width, height];
  document.body.append(canvas);
  const cache = new MediaCache((file) => new URL(file, location.href).href);
  const base: Omit<PreviewInputs, "mediaVersion"> = {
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
    duration: video.duration,
    fps: 30,
    layers: [],
    audioElements: new Map(),
    webcamElement: null,
    webcamTake: null,
    media: cache,
    layout: newFrameLayout(),
    env: studioRenderEnv(cache, {}, 1),
  };
  inputs = { ...base, mediaVersion: mediaVersion() };
  const read = () => ({ ...inputs!, mediaVersion: mediaVersion() });
  const sink = { setTime: () => {}, setPlaying: () => {}, setSectionPreview: () => {} };
  playback = createPlayback(read, sink, () => performance.now(), { drawn: () => void composes++ });
  startFrameLoop(playback);
  followFonts(document.fonts);
  onMediaReady(playback.wake);
}

const pixels = (canvas: HTMLCanvasElement) =>
  Array.from(canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data);

export const loop = {
  start,
  composes: () => composes,
  /** The video has its frame and no compose happened for `ms`. */
  async settled(ms = 400): Promise<void> {
    let seen = -1;
    for (;;) {
      const video = inputs!.video!;
      if (!video.seeking && composes === seen && composes > 0) return;
      seen = composes;
      await new Promise((resolve) => setTimeout(resolve, ms));
    }
  },
  seek: (t: number) => playback!.seekSource(t),
  /** A new compose input, as an edit of the style gives. */
  restyle(patch: Partial<ComposeInput["style"]>) {
    inputs = { ...inputs!, compose: { ...inputs!.compose!, style: { ...inputs!.compose!.style, ...patch } } };
    playback!.wake();
  },
  resize(width: number, height: number) {
    [inputs!.canvas!.width, inputs!.canvas!.height] = [width, height];
    playback!.wake();
  },
  /** The canvas as the loop left it, and the same inputs composed cold onto a new canvas. */
  compare() {
    const shown = inputs!.canvas!;
    const cold = document.createElement("canvas");
    [cold.width, cold.height] = [shown.width, shown.height];
    const ctx = cold.getContext("2d", { alpha: false })!;
    const i = inputs!;
    const picture = { source: i.video!, width: i.pictureSize.w, height: i.pictureSize.h, srcX: 0, srcY: 0 };
    const t = playback!.state().time;
    composeFrame(
      ctx,
      { W: cold.width, H: cold.height, picture, project: i.compose!, track: i.track!, t, layout: newFrameLayout() },
      i.env,
    );
    const a = pixels(shown);
    const b = pixels(cold);
    let worst = 0;
    for (let k = 0; k < a.length; k++) worst = Math.max(worst, Math.abs(a[k] - b[k]));
    return { t, worst, size: `${shown.width}x${shown.height}` };
  },
};

window.loop = loop;
