// The studio's playback and frame loop on a page of its own: the reference edit over the reference
// recording in a video element, drawn onto a canvas as the editor draws it, beside a cold compose
// of the same inputs for the browser tests.
import { loadReferenceFaces } from "../render/composeScenes";
import { composeFrame } from "../../src/render/compose";
import { newFrameLayout, type ComposeInput } from "../../src/render/types";
import { createPlayback, dragWindow, startFrameLoop, type DrawnFrame, type PreviewInputs } from "../../src/studio/preview";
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
/** While recording a drag: each frame drawn, with the canvas's pixels as it left them. */
let recorded: { frame: DrawnFrame; copy: HTMLCanvasElement; duringDrag: boolean }[] | null = null;
let dragging = false;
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
    if (recorded) {
      // A copy on the canvas's own side: reading the pixels back now would slow the drag it records.
      const copy = document.createElement("canvas");
      [copy.width, copy.height] = [canvas.width, canvas.height];
      copy.getContext("2d", { alpha: false })!.drawImage(canvas, 0, 0);
      recorded.push({ frame, copy, duringDrag: dragging });
    }
  };
  playback = createPlayback(read, sink, () => performance.now(), {
    drawn,
    seekWindow: decodedSeeks ? (url) => SeekWindow.open(url, dragWindow) : null,
  });
  startFrameLoop(playback);
  followFonts(document.fonts);
  onMediaReady(playback.wake);
}

const pixels = (canvas: HTMLCanvasElement) =>
  Array.from(canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data);

/** The inputs composed cold at source time t onto a new canvas of the preview's size, the picture drawn from `source`. */
function coldCompose(t: number, source: CanvasImageSource): Uint8ClampedArray {
  const i = inputs!;
  const cold = document.createElement("canvas");
  [cold.width, cold.height] = [i.canvas!.width, i.canvas!.height];
  const ctx = cold.getContext("2d", { alpha: false })!;
  const picture = { source, width: i.pictureSize.w, height: i.pictureSize.h, srcX: 0, srcY: 0 };
  composeFrame(
    ctx,
    { W: cold.width, H: cold.height, picture, project: i.compose!, track: i.track!, t, layout: newFrameLayout() },
    i.env,
  );
  return ctx.getImageData(0, 0, cold.width, cold.height).data;
}

/** A video element's frame drawn at its own size into a canvas, as the preview keeps a window frame. */
function asKeptFrame(video: HTMLVideoElement): HTMLCanvasElement {
  const frame = document.createElement("canvas");
  [frame.width, frame.height] = [video.videoWidth, video.videoHeight];
  frame.getContext("2d", { alpha: false })!.drawImage(video, 0, 0);
  return frame;
}

const worstOf = (a: ArrayLike<number>, b: ArrayLike<number>) => {
  let worst = 0;
  for (let k = 0; k < a.length; k++) worst = Math.max(worst, Math.abs(a[k] - b[k]));
  return worst;
};

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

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
  /**
   * Drags the playhead as the timeline does, from `from` to `to` source seconds over `ms`, a move
   * every 25 ms once the press has opened the window, then lets go and waits for the picture to settle. Answers each frame drawn while
   * the playhead was held and the element's time meanwhile; every drawn frame's pixels are kept
   * for `compareDrag`.
   */
  async drag(from: number, to: number, ms: number) {
    recorded = [];
    dragging = true;
    const video = inputs!.video!;
    const times: number[] = [];
    playback!.scrub(true);
    // The press opens the window; until it is open a move seeks the element, as it would without one.
    while (!playback!.seekWindow()) await sleep(10);
    const started = performance.now();
    for (let at = 0; at <= ms; at = performance.now() - started) {
      playback!.seekSource(from + ((to - from) * at) / ms);
      times.push(video.currentTime);
      await sleep(25);
    }
    playback!.seekSource(to);
    await sleep(100);
    dragging = false;
    playback!.scrub(false);
    await loop.settled();
    const during = recorded.filter((r) => r.duringDrag).map((r) => ({ from: r.frame.from ?? null, t: r.frame.t ?? null }));
    return { during, elementTimes: [...new Set(times)], end: recorded.at(-1)?.frame ?? null };
  },
  /**
   * Each frame the drag drew (at most `most`, spread over it), beside the same inputs composed
   * cold at that frame's time from the element seeked there: the largest channel difference of each.
   */
  async compareDrag(most: number) {
    const list = recorded!;
    const picked = list.filter((_, k) => k % Math.max(1, Math.ceil(list.length / most)) === 0);
    const reference = document.createElement("video");
    reference.muted = true;
    reference.crossOrigin = "anonymous";
    reference.preload = "auto";
    reference.src = inputs!.video!.currentSrc;
    await new Promise((resolve) => (reference.onloadeddata = resolve));
    const out: { t: number; worst: number; from: string | null }[] = [];
    for (const r of picked) {
      const t = r.frame.t!;
      // Half a frame in, so the element lands on the frame whose span holds t.
      reference.currentTime = t + 0.5 / 30;
      await new Promise((resolve) => reference.addEventListener("seeked", resolve, { once: true }));
      const source = r.frame.from === "window" ? asKeptFrame(reference) : reference;
      out.push({ t, worst: worstOf(pixels(r.copy), coldCompose(t, source)), from: r.frame.from ?? null });
    }
    reference.removeAttribute("src");
    reference.load();
    return out;
  },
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
    const shown = inputs!.canvas!;
    const video = inputs!.video!;
    const t = playback!.state().time;
    const worst = worstOf(pixels(shown), coldCompose(t, last?.from === "window" ? asKeptFrame(video) : video));
    return { t, worst, size: `${shown.width}x${shown.height}` };
  },
};

window.loop = loop;
