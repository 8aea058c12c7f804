// What the export reaches outside itself: the web view's codecs, a canvas, the frame sources, the
// sharpen pass, the drawers, the export sink, a clock and the console. Tests put fakes in its place.
import { exportPieces, programSink, type ExportSink } from "../bridge/commands";
import { pageMedia } from "../media/pageMedia";
import {
  openInOrder,
  pickFrameSource,
  SeekFrameSource,
  type FrameSource,
  type SeekableVideo,
  type SeekOptions,
} from "../media/frames";
import { composeFrame } from "../render/compose";
import { drawSection } from "../render/drawers/sections/drawSection";
import type { RenderEnv } from "../render/env";
import type { Ctx2D } from "../render/types";
import { ComposePool, composeWorkerCount, type ComposeSetup } from "./composePool";
import type { InOrderSource } from "./inOrderMedia";
import { fontWaiter } from "./fontWait";
import { createSharpenPass, type SharpenPass } from "./sharpen";

/** The parts of the encoders the export drives; the page's classes fit. */
export interface VideoEncoderLike {
  readonly encodeQueueSize: number;
  readonly state: CodecState;
  configure(config: VideoEncoderConfig): void;
  encode(frame: VideoFrame, options?: VideoEncoderEncodeOptions): void;
  flush(): Promise<void>;
  close(): void;
  addEventListener?: EventTarget["addEventListener"];
  removeEventListener?: EventTarget["removeEventListener"];
}

export interface VideoEncoderClass {
  new (init: VideoEncoderInit): VideoEncoderLike;
  isConfigSupported(config: VideoEncoderConfig): Promise<VideoEncoderSupport>;
}

export interface AudioEncoderLike {
  configure(config: AudioEncoderConfig): void;
  encode(data: AudioData): void;
  flush(): Promise<void>;
  close(): void;
  readonly state: CodecState;
}

export interface AudioEncoderClass {
  new (init: AudioEncoderInit): AudioEncoderLike;
  isConfigSupported(config: AudioEncoderConfig): Promise<AudioEncoderSupport>;
}

export type VideoFrameClass = new (image: CanvasImageSource, init: VideoFrameInit) => VideoFrame;
export type AudioDataClass = new (init: AudioDataInit) => AudioData;

export interface ExportCanvas {
  canvas: HTMLCanvasElement | OffscreenCanvas;
  ctx: Ctx2D;
}

export interface Drawers {
  composeFrame: typeof composeFrame;
  drawSection: typeof drawSection;
}

/** The worker pool and the copies of pictures it is handed: one is no use without the other. */
export interface ComposeWorkers {
  /** Workers composing the frames (`count` of them, or the engine's choice); null where none can start. */
  pool(setup: ComposeSetup, count?: number): ComposePool | null;
  /** A copy of a picture that can go to a worker: a VideoFrame of a video, else an ImageBitmap. */
  snapshot(source: CanvasImageSource): Promise<VideoFrame | ImageBitmap>;
}

export interface ExportPlatform {
  VideoEncoder?: VideoEncoderClass;
  AudioEncoder?: AudioEncoderClass;
  VideoFrame: VideoFrameClass;
  AudioData: AudioDataClass;
  OfflineAudioContext?: new (channels: number, length: number, sampleRate: number) => OfflineAudioContext;
  /** The hidden canvas frames are drawn on (alpha off); null when no 2D context can be had. */
  canvas(width: number, height: number): ExportCanvas | null;
  pickFrameSource(video: SeekableVideo, url: string | undefined, options: SeekOptions): Promise<FrameSource>;
  seekSource(video: SeekableVideo, options: SeekOptions): FrameSource;
  /** A source decoding the video at url in order (the webcam take, an imported clip); fails when it cannot open. */
  openInOrder?(url: string): Promise<InOrderSource>;
  createSharpenPass(width: number, height: number): SharpenPass | null;
  /** Composing on workers; missing where the frames are composed on the page. */
  workers?: ComposeWorkers;
  drawers: Drawers;
  /** Everything a frame reads but the imported media, which the preparer answers. */
  env: Omit<RenderEnv, "media">;
  /** Waits for the faces of these font texts, within a deadline; answers those that did not load. */
  loadFonts(fonts: readonly string[]): Promise<string[]>;
  sink: ExportSink;
  exportPieces: typeof exportPieces;
  now(): number;
  sleep(ms: number): Promise<void>;
  log(...parts: unknown[]): void;
  warn(...parts: unknown[]): void;
}

// An OffscreenCanvas where there is one: the kind the workers draw on. A document's canvas smooths
// the edges of clipped pictures (the card, a round bubble) differently, so its frames would not be
// the workers' frames.
function pageCanvas(width: number, height: number): ExportCanvas | null {
  if (typeof OffscreenCanvas === "function") {
    const ctx = new OffscreenCanvas(width, height).getContext("2d", { alpha: false });
    if (ctx) return { canvas: ctx.canvas, ctx };
  }
  const canvas = Object.assign(document.createElement("canvas"), { width, height });
  const ctx = canvas.getContext("2d", { alpha: false });
  return ctx ? { canvas, ctx } : null;
}

/**
 * Workers where OffscreenCanvas is there. The desktop web view's canvases in workers all draw on
 * one GPU thread, so there one worker composes while the page decodes and encodes.
 */
function pageComposePool(setup: ComposeSetup, count?: number): ComposePool | null {
  if (typeof Worker !== "function" || typeof OffscreenCanvas !== "function") return null;
  const K = count ?? (/QtWebEngine/.test(navigator.userAgent) ? 1 : composeWorkerCount(navigator.hardwareConcurrency));
  if (K < 1) return null;
  const workers: Worker[] = [];
  try {
    for (let i = 0; i < K; i++)
      workers.push(new Worker(new URL("./composeWorker.ts", import.meta.url), { type: "module", name: "compose" }));
  } catch (error) {
    // A page built without its worker script (a bundled test page) composes on the page.
    workers.forEach((w) => w.terminate());
    console.warn(
      "[export] composing workers unavailable, composing on the page:",
      error instanceof Error ? error.message : error,
    );
    return null;
  }
  return new ComposePool(workers, setup);
}

async function pageSnapshot(source: CanvasImageSource): Promise<VideoFrame | ImageBitmap> {
  if (source instanceof VideoFrame) return source.clone();
  if (source instanceof HTMLVideoElement) return new VideoFrame(source, { timestamp: 0 });
  return createImageBitmap(source);
}

export function pageExportPlatform(): ExportPlatform {
  return {
    VideoEncoder: typeof VideoEncoder === "function" ? VideoEncoder : undefined,
    AudioEncoder: typeof AudioEncoder === "function" ? AudioEncoder : undefined,
    VideoFrame,
    AudioData,
    OfflineAudioContext: typeof OfflineAudioContext === "function" ? OfflineAudioContext : undefined,
    canvas: pageCanvas,
    pickFrameSource: (video, url, options) => pickFrameSource(video, url, undefined, options),
    seekSource: (video, options) => new SeekFrameSource(video, 0, options),
    openInOrder: (url) => openInOrder(url),
    createSharpenPass,
    workers: { pool: pageComposePool, snapshot: pageSnapshot },
    drawers: { composeFrame, drawSection },
    env: {
      tokens: {},
      dpr: 1,
      image: pageMedia.image,
      sticker: pageMedia.sticker,
      canvas: pageMedia.canvas,
      scratch: pageMedia.scratch,
      cache: pageMedia.cache,
    },
    loadFonts: fontWaiter(document.fonts),
    sink: programSink,
    exportPieces,
    now: () => performance.now(),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    log: (...parts) => console.log(...parts),
    warn: (...parts) => console.warn(...parts),
  };
}
