// The rAF shell: applies the frame's and the operations' plans to the media elements, keeps the
// audio layers, the webcam, section media and the background clip in step, and draws the frame.
import { syncMediaElement, type SyncedElement } from "../../media/audio";
import { sectionMediaTime, drawSection } from "../../render/drawers/sections/drawSection";
import { clipFileOf, isClipBackground } from "../../render/drawers/background";
import { composeFrame, drawBlurRegion } from "../../render/compose";
import type { Ctx2D, WebcamFrame } from "../../render/types";
import type { Section } from "../../model/elements/section";
import { errorText } from "../../media/frames/types";
import type { FrameWindow, WindowOptions } from "../../media/seekWindow/seekWindow";
import { initialComposeClock, composeTook, forgetShown, planCompose, type PictureKey } from "./composeStep";
import { planFrame } from "./frameStep";
import { planOperation, type PlaybackOp } from "./operations";
import { initialPlaybackState, type EditView, type PlaybackPlan, type PlaybackState, type VideoReading } from "./step";
import type { PlaybackOps, PlaybackSink, PreviewInputs, PreviewMode, SectionPreview } from "./types";

/** What one drawn frame was, for a benchmark's clock. */
export interface DrawnFrame {
  kind: "picture" | "section";
  /** Output seconds shown. */
  outTime: number;
  /** Clock milliseconds the drawing took. */
  drawMs: number;
  /** What the recording's picture came from: the video element, or a frame of the decoder's window (a drag). */
  from?: "element" | "window";
  /** Source seconds composed: the playhead, or while a drag runs ahead of the decoder, the time of the frame shown. */
  t?: number;
}

/**
 * Marks a drawn frame in a performance trace of the page, and does nothing when none is being
 * recorded: how a trace of the program (bench/studio-program) tells composes apart.
 */
export function markDrawn(frame: DrawnFrame): void {
  console.timeStamp(`preview ${frame.kind} ${frame.outTime.toFixed(4)} ${frame.drawMs.toFixed(2)} ${frame.from ?? "element"}`);
}

/**
 * How the window a drag draws from decodes: nothing past the frame asked for (the drag runs on),
 * and a dozen frames at a time, so that a drag faster than the decoder follows the playhead from
 * key frame to key frame.
 */
export const dragWindow: Partial<WindowOptions> = { ahead: 0, runFrames: 12 };

export interface PlaybackOptions {
  /** Hears each frame drawn through composeFrame or drawSection. */
  drawn?: (frame: DrawnFrame) => void;
  /**
   * Opens the window of decoded frames a drag of the playhead draws from, for the recording at a
   * URL; absent or null: a drag seeks the element, which shows no frame until the drag stops.
   */
  seekWindow?: ((url: string) => Promise<FrameWindow>) | null;
}

export type Playback = PlaybackOps & {
  /**
   * One display frame: decide, apply, and draw when the picture would change. False when
   * nothing will change until something wakes the loop (paused, the picture shown).
   */
  frame(): boolean;
  /** Something the picture is drawn from may have changed: the loop runs again. */
  wake(): void;
  /**
   * Hears each wake, `now` when a paused element's seek has landed and its frame can be drawn
   * before the next display frame; answers the stop.
   */
  onWake(listener: (now: boolean) => void): () => void;
  /** The playback state as the last frame or operation left it. */
  state(): PlaybackState;
  /** The decoder's window, once open (for figures and tests). */
  seekWindow(): FrameWindow | null;
  /** Releases the decoded frames and the kept picture; the editor closes. */
  dispose(): void;
};

type Ctx = CanvasRenderingContext2D;

const play = (element: SyncedElement): void => {
  try {
    void Promise.resolve(element.play()).catch(() => {});
  } catch {
    // A refusal leaves the element paused.
  }
};

/** `deferred`: where the element will seek once a drag ends, which stands for its time meanwhile. */
const readVideo = (video: HTMLVideoElement | null, deferred: number | null = null): VideoReading =>
  video
    ? {
        currentTime: deferred ?? video.currentTime,
        paused: video.paused,
        playbackRate: video.playbackRate,
        duration: video.duration,
      }
    : { currentTime: 0, paused: true, playbackRate: 1, duration: Number.NaN };

const editOf = (inputs: PreviewInputs): EditView => ({
  inserts: inputs.compose?.inserts ?? [],
  clipSpans: inputs.clipSpans,
  timeline: inputs.timeline,
  duration: inputs.duration,
  fps: inputs.fps,
});

/** Source time t lies in a clip of the edit (every time does when there are none). */
const inClips = (clips: PreviewInputs["clipSpans"], t: number): boolean =>
  clips.length === 0 || clips.some((c) => c.start <= t && t < c.end);

const samePreview = (a: SectionPreview | null, b: SectionPreview | null): boolean =>
  a === b || (a !== null && b !== null && a.id === b.id && a.local === b.local);

/**
 * Counts new frames of the video elements the preview draws from: each frame a playing element
 * presents, and the frame a paused one shows after a seek. `heard` is told `landed` when a paused
 * element's seek has landed: its frame can be drawn at once, not at the next display frame.
 */
export class FrameWatch {
  count = 0;
  private readonly counts = new WeakMap<object, number>();
  /** Where each paused element stood when its seek landed: the frame it then presents is that one. */
  private readonly landedAt = new WeakMap<object, number>();

  constructor(private readonly heard: (landed: boolean) => void = () => {}) {}

  watch(video: HTMLVideoElement | null): void {
    if (!video || this.counts.has(video)) return;
    this.counts.set(video, 0);
    const bump = (landed: boolean) => {
      this.count++;
      this.counts.set(video, (this.counts.get(video) ?? 0) + 1);
      this.heard(landed);
    };
    // Kept armed, so that the frame a paused seek brings is heard too.
    if (typeof video.requestVideoFrameCallback === "function") {
      const arm = () =>
        video.requestVideoFrameCallback(() => {
          const at = this.landedAt.get(video);
          this.landedAt.delete(video);
          // Already drawn when its seek landed; counting it again would compose the same picture twice.
          if (!(video.paused && at === video.currentTime)) bump(false);
          arm();
        });
      arm();
    }
    video.addEventListener("seeked", () => {
      if (video.paused) this.landedAt.set(video, video.currentTime);
      bump(video.paused);
    });
    video.addEventListener("loadeddata", () => bump(false));
  }

  /** The new frames of one element. */
  countOf(video: HTMLVideoElement): number {
    return this.counts.get(video) ?? 0;
  }
}

const modeInputs = (inputs: PreviewInputs, mode: PreviewMode): unknown[] =>
  mode.kind === "crop"
    ? [inputs.contentOrigin, inputs.contentSize]
    : mode.kind === "blur"
      ? [mode.region, inputs.pictureSize, inputs.sourceOffset]
      : [inputs.pictureSize, inputs.sourceOffset];

export function createPlayback(
  read: () => PreviewInputs,
  sink: PlaybackSink,
  now: () => number,
  options: PlaybackOptions = {},
): Playback {
  let state = initialPlaybackState();
  const shown: Pick<PlaybackState, "time" | "playing" | "preview"> = { time: Number.NaN, playing: false, preview: null };
  let context: { canvas: HTMLCanvasElement; ctx: Ctx | null } | null = null;
  let composing = initialComposeClock();
  const wakers = new Set<(now: boolean) => void>();
  const wake = (now = false) => {
    for (const w of [...wakers]) w(now);
  };
  const frames = new FrameWatch(wake);
  /** Display frames in a row that drew nothing, paused: after two the loop may sleep. */
  let still = 0;
  const openWindow = options.seekWindow ?? null;
  let decoded: { url: string; window: FrameWindow | null; unhear: () => void } | null = null;
  /** The window frame last turned into a picture, and the canvas it was drawn into once (kept, grown only). */
  let kept: { ctx: Ctx2D; frame: VideoFrame | null } | null = null;
  let disposed = false;
  /**
   * The playhead held on the timeline: whether it has moved since (a drag), and the element's seek
   * put off until the drag ends, so that its decode does not compete with the window's.
   */
  let scrub: { moved: boolean; deferred: number | null } | null = null;

  const publish = () => {
    if (state.time !== shown.time) sink.setTime((shown.time = state.time));
    if (state.playing !== shown.playing) sink.setPlaying((shown.playing = state.playing));
    if (!samePreview(state.preview, shown.preview)) sink.setSectionPreview((shown.preview = state.preview));
  };

  const pauseSideMedia = (inputs: PreviewInputs) => {
    for (const element of inputs.audioElements.values()) if (!element.paused) element.pause();
    if (inputs.webcamElement && !inputs.webcamElement.paused) inputs.webcamElement.pause();
  };

  /** A drag paused draws from an open window: the element's seeks wait for its end. */
  const defers = (video: HTMLVideoElement, playing: boolean): boolean =>
    scrub !== null && scrub.moved && !playing && windowFor(video) !== null;

  const seekPutOff = (video: HTMLVideoElement) => {
    const t = scrub?.deferred ?? null;
    if (t === null) return;
    scrub!.deferred = null;
    video.currentTime = t;
  };

  const apply = (inputs: PreviewInputs, plan: PlaybackPlan) => {
    const video = inputs.video;
    if (video) {
      const defer = defers(video, plan.state.playing);
      if (!defer) seekPutOff(video);
      for (const action of plan.video) {
        if (action.kind === "pause") {
          if (!video.paused) video.pause();
        } else if (action.kind === "play") play(video);
        else if (action.kind === "seek") {
          if (defer) scrub!.deferred = action.t;
          else video.currentTime = action.t;
        } else {
          video.playbackRate = action.rate;
          video.preservesPitch = true;
        }
      }
    }
    if (plan.pauseSideMedia) pauseSideMedia(inputs);
    state = plan.state;
    publish();
  };

  const operate = (op: PlaybackOp) => {
    const inputs = read();
    if (!inputs.video) return;
    if (scrub && (op.kind === "seekSource" || op.kind === "seekOutput")) scrub.moved = true;
    apply(inputs, planOperation(state, editOf(inputs), readVideo(inputs.video, scrub?.deferred), op));
    wake();
  };

  /**
   * The decoder's window for the element's recording; opened on first use, null until open or when
   * it failed. Kept while the editor is open: between drags it holds nothing.
   */
  const windowFor = (video: HTMLVideoElement): FrameWindow | null => {
    if (!openWindow || disposed) return null;
    const url = video.currentSrc || video.src;
    if (!url) return null;
    if (decoded?.url !== url) {
      decoded?.window?.close();
      decoded?.unhear();
      const entry: NonNullable<typeof decoded> = { url, window: null, unhear: () => {} };
      decoded = entry;
      openWindow(url).then(
        (w) => {
          if (decoded !== entry || disposed) return w.close();
          entry.window = w;
          entry.unhear = w.onFrame(wake);
        },
        (error: unknown) => console.warn(`[preview] decoded seeks unavailable, seeking the element: ${errorText(error)}`),
      );
    }
    const w = decoded.window;
    return w && !w.failed ? w : null;
  };

  /** A window frame as a picture: converted from YUV once into the kept canvas, which the drawers then read as often as they like. */
  const pictureOf = (frame: VideoFrame, inputs: PreviewInputs): CanvasImageSource | null => {
    const { displayWidth: w, displayHeight: h } = frame;
    if (!kept || kept.ctx.canvas.width < w || kept.ctx.canvas.height < h) {
      const ctx = inputs.env.canvas(Math.max(w, kept?.ctx.canvas.width ?? 0), Math.max(h, kept?.ctx.canvas.height ?? 0));
      if (!ctx) return null;
      kept = { ctx, frame: null };
    }
    if (kept.frame !== frame) {
      kept.ctx.drawImage(frame, 0, 0, w, h);
      kept.frame = frame;
    }
    return kept.ctx.canvas as CanvasImageSource;
  };

  const ctxOf = (canvas: HTMLCanvasElement): Ctx | null => {
    if (context?.canvas !== canvas) context = { canvas, ctx: canvas.getContext("2d", { alpha: false }) };
    return context.ctx;
  };

  /** The crop and area editors show the bare video. */
  const drawEditMode = (inputs: PreviewInputs, ctx: Ctx, video: HTMLVideoElement): void => {
    const { mode, pictureSize: P, sourceOffset: o } = inputs;
    if (mode.kind === "none") return;
    const { width: W, height: H } = ctx.canvas;
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, W, H);
    if (mode.kind === "crop") {
      const c = inputs.contentOrigin;
      ctx.drawImage(video, c.x, c.y, inputs.contentSize.w, inputs.contentSize.h, 0, 0, W, H);
      return;
    }
    ctx.drawImage(video, o.x, o.y, P.w, P.h, 0, 0, W, H);
    if (mode.kind === "blur") {
      const r = mode.region;
      const blur = Math.max(4, (28 * r.strength * W) / P.w);
      drawBlurRegion(
        ctx,
        video,
        o.x + r.x * P.w,
        o.y + r.y * P.h,
        r.w * P.w,
        r.h * P.h,
        r.x * W,
        r.y * H,
        r.w * W,
        r.h * H,
        blur,
        0,
        r.feather || 0,
        1,
        {},
        inputs.env,
      );
    }
  };

  /** Keeps a section's video items in step with its local time. */
  const syncSection = (inputs: PreviewInputs, section: Section, local: number) => {
    section.media.forEach((item, i) => {
      const element = item.kind === "video" ? inputs.media.video(item.file) : null;
      if (!element) return;
      frames.watch(element);
      syncMediaElement(element, sectionMediaTime(section, i, local), 0, state.playing, true, 1);
    });
  };

  const drawSectionFrame = (inputs: PreviewInputs, ctx: Ctx, section: Section, local: number, outTime: number) => {
    const style = inputs.compose!.style;
    const started = now();
    const background = { key: style.background, blur: style.bgBlur || 0, dim: style.bgDim || 0 };
    drawSection(ctx, ctx.canvas.width, ctx.canvas.height, section, local, background, inputs.env, outTime);
    const ms = now() - started;
    composing = composeTook(composing, ms);
    options.drawn?.({ kind: "section", outTime, drawMs: ms });
  };

  /** Keeps the audio layers, the webcam and the clip backdrop in step with source time t; the webcam's frame when it shows. */
  const syncPicture = (inputs: PreviewInputs, t: number, speed: number): WebcamFrame | undefined => {
    const style = inputs.compose!.style;
    for (const layer of inputs.layers) {
      const element = inputs.audioElements.get(layer.kind);
      if (!element) continue;
      element.volume = Math.min(1, layer.volume);
      element.muted = !layer.enabled;
      syncMediaElement(element, t, layer.startVideoSec, state.playing, layer.enabled, speed);
    }
    let webcam: WebcamFrame | undefined;
    const { webcamElement: cam, webcamTake: take } = inputs;
    if (cam && take && style.webcam.enabled) {
      frames.watch(cam);
      syncMediaElement(cam, t, take.startVideoSec, state.playing, true, speed);
      const local = t - take.startVideoSec;
      if (local >= 0 && local < take.duration && cam.readyState >= 2)
        webcam = { source: cam, width: cam.videoWidth || 1280, height: cam.videoHeight || 720 };
    }
    const clip = isClipBackground(style.background) ? inputs.media.video(clipFileOf(style.background)) : null;
    if (clip) {
      frames.watch(clip);
      const d = clip.duration;
      syncMediaElement(clip, Number.isFinite(d) && d > 0 ? t % d : 0, 0, state.playing, true, 1);
    }
    return webcam;
  };

  const drawPicture = (
    inputs: PreviewInputs,
    ctx: Ctx,
    source: CanvasImageSource,
    t: number,
    webcam: WebcamFrame | undefined,
    from: DrawnFrame["from"],
  ) => {
    const compose = inputs.compose!;
    const { pictureSize: P, sourceOffset: o } = inputs;
    const picture = { source, width: P.w, height: P.h, srcX: o.x, srcY: o.y };
    const started = now();
    const { width: W, height: H } = ctx.canvas;
    composeFrame(ctx, { W, H, picture, project: compose, track: inputs.track!, t, webcam, layout: inputs.layout }, inputs.env);
    const ms = now() - started;
    composing = composeTook(composing, ms);
    options.drawn?.({ kind: "picture", outTime: inputs.timeline.srcToOut(t), drawMs: ms, from, t });
  };

  /** Draws the picture `key` names unless the canvas already shows it; `seeking`: an element it is drawn from is still seeking. */
  const decide = (
    inputs: PreviewInputs,
    canvas: HTMLCanvasElement,
    key: Omit<PictureKey, "width" | "height" | "media" | "frames">,
    outTime: number,
    seeking: boolean,
    /** An element whose new frames do not change this picture (the video, while a window frame stands in for it). */
    unseen: HTMLVideoElement | null = null,
  ) => {
    const full: PictureKey = {
      ...key,
      inputs: [canvas, ...key.inputs],
      width: canvas.width,
      height: canvas.height,
      media: inputs.mediaVersion,
      frames: frames.count - (unseen ? frames.countOf(unseen) : 0),
    };
    const slot = Math.floor(outTime * inputs.fps + 1e-6);
    const decision = planCompose(composing, full, { playing: state.playing, slot, nowMs: now(), seeking });
    composing = decision.clock;
    const waiting = composing.heldSinceMs !== null;
    still = decision.compose || waiting || state.playing || !(inputs.video?.paused ?? true) ? 0 : still + 1;
    return decision.compose;
  };

  return {
    frame() {
      const inputs = read();
      const { canvas, video } = inputs;
      // A seeking element has no frame to give (readyState 1 until it lands): in a drag, the decoder's window may.
      const standIn = video !== null && scrub?.moved === true && video.readyState >= 1 && windowFor(video) !== null;
      const loading = !video || (video.readyState < 2 && !standIn);
      if (inputs.exporting || !canvas || !video || !inputs.compose || !inputs.track || !inputs.ready || loading) {
        // What the canvas held may be gone by the time it draws again.
        composing = forgetShown(composing);
        still = 0;
        // An export's end changes the state, which wakes the loop; loading is watched frame by frame.
        return !inputs.exporting;
      }
      frames.watch(video);
      const ctx = ctxOf(canvas);
      if (!ctx) return true;
      const { mode } = inputs;
      const bare = video.readyState < 2;
      if (mode.kind !== "none") {
        if (bare) return true;
        const t = video.currentTime;
        const key = { kind: mode.kind, time: t, inputs: modeInputs(inputs, mode) };
        if (decide(inputs, canvas, key, inputs.timeline.srcToOut(t), video.seeking)) drawEditMode(inputs, ctx, video);
        return still < 2;
      }
      const plan = planFrame(state, editOf(inputs), readVideo(video, scrub?.deferred), now());
      apply(inputs, plan);
      const d = plan.draw;
      if (d.kind === "section") {
        syncSection(inputs, d.section, d.local);
        const key = { kind: "section" as const, time: d.local, inputs: [d.section, inputs.compose, inputs.timeline] };
        if (decide(inputs, canvas, key, d.outTime, false)) drawSectionFrame(inputs, ctx, d.section, d.local, d.outTime);
      } else if (d.kind === "picture") {
        const webcam = syncPicture(inputs, d.t, d.speed);
        // In a drag the frame comes from the decoder's window: the one at the playhead when held,
        // else the nearest one held, composed at its own time, so each picture shown is a frame
        // of the edit as it is. Playing, the window stands in only while the element seeks.
        const win = scrub?.moved && (!state.playing || video.seeking) ? windowFor(video) : null;
        win?.seek(d.t);
        const exact = win?.frameAt(d.t) ?? null;
        const near = exact ? null : (win?.nearest(d.t) ?? null);
        // A frame the edit cuts out is no frame of the edit: the picture waits for one it keeps.
        const held = exact ?? (near && inClips(inputs.clipSpans, near.timestamp / 1_000_000) ? near : null);
        const t = held && !exact ? held.timestamp / 1_000_000 : d.t;
        const key = {
          kind: "picture" as const,
          time: t,
          inputs: [inputs.compose, inputs.track, inputs.pictureSize, inputs.sourceOffset, webcam?.source, held],
        };
        // Without a frame of the window, a seeking element that has none either is waited for; in a
        // drag the element's frame is of another time, so the first frame of the window is.
        if (!held && (bare || win)) {
          still = 0;
          return true;
        }
        const pictureSeeking = held ? false : win?.busy || video.seeking;
        const seeking = pictureSeeking || Boolean(inputs.webcamElement?.seeking && webcam);
        if (decide(inputs, canvas, key, inputs.timeline.srcToOut(t), seeking, held ? video : null)) {
          const picture = held ? pictureOf(held, inputs) : null;
          drawPicture(inputs, ctx, picture ?? video, picture ? t : d.t, webcam, picture ? "window" : "element");
        }
      }
      return d.kind === "nothing" || still < 2;
    },
    wake: () => wake(),
    onWake(listener) {
      wakers.add(listener);
      return () => void wakers.delete(listener);
    },
    state: () => state,
    seekWindow: () => decoded?.window ?? null,
    scrub(held) {
      const video = read().video;
      if (held) {
        // Opened at the press, so that a drag finds it ready; it decodes nothing until the playhead moves.
        scrub = { moved: false, deferred: null };
        if (video) windowFor(video);
        return;
      }
      if (!scrub) return;
      if (video) seekPutOff(video);
      scrub = null;
      decoded?.window?.release();
      wake();
    },
    dispose() {
      disposed = true;
      decoded?.unhear();
      decoded?.window?.close();
      decoded = null;
      kept = null;
    },
    togglePlay: () => operate({ kind: "togglePlay" }),
    seekSource: (t) => operate({ kind: "seekSource", t }),
    seekOutput: (T) => operate({ kind: "seekOutput", T }),
    stepFrames: (n) => operate({ kind: "stepFrames", n }),
    goToStart: () => operate({ kind: "goToStart" }),
    goToEnd: () => operate({ kind: "goToEnd" }),
    stop: () => operate({ kind: "stop" }),
    startSectionPreview: (id, local, playing) => operate({ kind: "startSectionPreview", id, local, playing }),
    endSectionPreview: (resume) => operate({ kind: "endSectionPreview", resume }),
  };
}

/**
 * Runs one playback frame per display frame, each callback re-arming itself first; sleeps when a
 * frame answers false and runs again at the next wake. Answers the stop.
 */
export function startFrameLoop(
  playback: { frame(): boolean | void; onWake?: Playback["onWake"] },
  raf: (callback: FrameRequestCallback) => number = requestAnimationFrame,
  cancel: (handle: number) => void = cancelAnimationFrame,
): () => void {
  let handle = 0;
  let armed = false;
  let stopped = false;
  let failing = false;
  const arm = () => {
    if (armed || stopped) return;
    armed = true;
    handle = raf(tick);
  };
  const run = (): boolean => {
    try {
      const more = playback.frame() !== false;
      failing = false;
      return more;
    } catch (error) {
      // One bad frame must not end the preview; the next one tries again, and a run of them is logged once.
      if (!failing) console.error("preview frame failed", error);
      failing = true;
      return true;
    }
  };
  function tick() {
    armed = false;
    if (stopped) return;
    arm();
    if (!run() && armed) {
      cancel(handle);
      armed = false;
    }
  }
  // A landed seek is drawn in its own event: the display frame that follows then only has to show
  // it, where drawing it there first would hold that frame back by a whole compose.
  const now = () => {
    if (stopped) return;
    run();
    arm();
  };
  const unhear = playback.onWake?.((landed) => (landed ? now() : arm()));
  arm();
  return () => {
    stopped = true;
    cancel(handle);
    unhear?.();
  };
}
