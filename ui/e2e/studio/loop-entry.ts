// The studio's playback and frame loop on a page of its own: the reference edit over the reference
// recording in a video element, drawn onto a canvas as the editor draws it, beside a cold compose
// of the same inputs for the browser tests.
import { loadReferenceFaces } from "../render/composeScenes";
import { composeFrame } from "../../src/render/compose";
import { newFrameLayout, type ComposeInput } from "../../src/render/types";
import { createPlayback, startFrameLoop, type DrawnFrame, type PreviewInputs } from "../../src/studio/preview";
import { followFonts, mediaVersion, onMediaReady } from "../../src/studio/preview/readiness";
import { SeekWindow, WINDOW_FRAMES } from "../../src/media/seekWindow/seekWindow";
import { referencePreviewInputs } from "../../src/testing/reference/previewInputs";

declare global {
  interface Window {
    loop: typeof loop;
  }
}

let inputs: PreviewInputs | null = null;
let playback: ReturnType<typeof createPlayback> | null = null;
let composes = 0;
let last: DrawnFrame | null = null;
/** The playhead's source time when the last frame was drawn. */
let drawnAt = Number.NaN;

async function start(videoUrl: string, width: number, height: number, decodedSeeks = true): Promise<void> {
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
  const canvas = document.createElement("canvas");
  [canvas.width, canvas.height] = [width, height];
  document.body.append(canvas);
  inputs = referencePreviewInputs({ video, canvas, mediaUrl: (file) => new URL(`media/${file}`, location.href).href });
  const read = () => ({ ...inputs!, mediaVersion: mediaVersion() });
  const sink = { setTime: () => {}, setPlaying: () => {}, setSectionPreview: () => {} };
  const drawn = (frame: DrawnFrame) => {
    composes++;
    last = frame;
    drawnAt = playback!.state().time;
  };
  playback = createPlayback(read, sink, () => performance.now(), {
    drawn,
    seekWindow: decodedSeeks ? (url) => SeekWindow.open(url) : null,
  });
  startFrameLoop(playback);
  followFonts(document.fonts);
  onMediaReady(playback.wake);
}

const pixels = (canvas: HTMLCanvasElement) =>
  Array.from(canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data);

export const loop = {
  start,
  composes: () => composes,
  /** What the last drawn frame's picture came from, and the decoder's window: frames held, its bound, decodes run. */
  source: () => {
    const w = playback!.seekWindow() as { size?: number; decodes?: number } | null;
    return { from: last?.from ?? null, held: w?.size ?? null, bound: WINDOW_FRAMES, decodes: w?.decodes ?? null };
  },
  /** The decoder's window is open (or was never asked for). */
  windowOpen: () => playback!.seekWindow() !== null,
  /** The playhead's frame is drawn, the video and the decoder's window have their frames, and no compose happened for `ms`. */
  async settled(ms = 400): Promise<void> {
    let seen = -1;
    for (;;) {
      const video = inputs!.video!;
      const decoding = playback!.seekWindow()?.busy ?? false;
      const atPlayhead = drawnAt === playback!.state().time;
      if (!video.seeking && !decoding && atPlayhead && composes === seen && composes > 0) return;
      seen = composes;
      await new Promise((resolve) => setTimeout(resolve, ms));
    }
  },
  seek: (t: number) => playback!.seekSource(t),
  step: (n: number) => playback!.stepFrames(n),
  /** A new compose input, as an edit of the style gives. */
  restyle(patch: Partial<ComposeInput["style"]>) {
    inputs = { ...inputs!, compose: { ...inputs!.compose!, style: { ...inputs!.compose!.style, ...patch } } };
    playback!.wake();
  },
  resize(width: number, height: number) {
    [inputs!.canvas!.width, inputs!.canvas!.height] = [width, height];
    playback!.wake();
  },
  /**
   * The canvas as the loop left it, and the same inputs composed cold onto a new canvas from the
   * element. When the loop drew a frame of the decoder's window, the element's frame is first
   * drawn at its own size into a canvas as that frame was, so that only the frame itself can
   * differ and not how it was scaled.
   */
  compare() {
    const viaCanvas = last?.from === "window";
    const shown = inputs!.canvas!;
    const cold = document.createElement("canvas");
    [cold.width, cold.height] = [shown.width, shown.height];
    const ctx = cold.getContext("2d", { alpha: false })!;
    const i = inputs!;
    let source: CanvasImageSource = i.video!;
    if (viaCanvas) {
      const frame = document.createElement("canvas");
      [frame.width, frame.height] = [i.video!.videoWidth, i.video!.videoHeight];
      frame.getContext("2d", { alpha: false })!.drawImage(i.video!, 0, 0);
      source = frame;
    }
    const picture = { source, width: i.pictureSize.w, height: i.pictureSize.h, srcX: 0, srcY: 0 };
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
