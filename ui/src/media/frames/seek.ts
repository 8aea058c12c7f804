import type { FrameSource } from "./types";

/** The part of a video element that seeking reads and drives. */
export interface SeekableVideo extends EventTarget {
  currentTime: number;
  readonly duration: number;
  readonly videoWidth: number;
  readonly videoHeight: number;
}

export interface SeekOptions {
  /** A seek that has not landed by then fails (an element can stall without an error). */
  timeoutMs?: number;
  /** The caller's cancel: the seek fails with "cancelled". */
  signal?: AbortSignal;
}

const SEEK_TIMEOUT_MS = 10_000;

/** Moves the element to t and settles on its next "seeked" or "error", the timeout or the cancel. */
export function seekVideo(video: SeekableVideo, t: number, options: SeekOptions = {}): Promise<void> {
  const { timeoutMs = SEEK_TIMEOUT_MS, signal } = options;
  return new Promise<void>((resolve, reject) => {
    if (signal?.aborted) {
      reject(new Error("cancelled"));
      return;
    }
    const settle = (error: Error | null) => {
      video.removeEventListener("seeked", onSeeked);
      video.removeEventListener("error", onError);
      signal?.removeEventListener("abort", onAbort);
      clearTimeout(timer);
      if (error) reject(error);
      else resolve();
    };
    const onSeeked = () => settle(null);
    const onError = () => settle(new Error("video seek failed"));
    const onAbort = () => settle(new Error("cancelled"));
    video.addEventListener("seeked", onSeeked);
    video.addEventListener("error", onError);
    signal?.addEventListener("abort", onAbort);
    const timer = setTimeout(onError, timeoutMs);
    video.currentTime = t;
  });
}

/** The studio's video element as a frame source: seeked to each asked time. */
export class SeekFrameSource implements FrameSource {
  readonly kind = "seek";

  constructor(
    private readonly video: SeekableVideo,
    private readonly tolerance = 0,
    private readonly options: SeekOptions = {},
  ) {}

  get width(): number {
    return this.video.videoWidth || 1;
  }

  get height(): number {
    return this.video.videoHeight || 1;
  }

  async at(t: number): Promise<CanvasImageSource> {
    const known = Number.isFinite(this.video.duration) ? this.video.duration : t;
    const time = Math.max(0, Math.min(t, known - 0.001));
    if (this.tolerance === 0 || Math.abs(this.video.currentTime - time) > this.tolerance) {
      await seekVideo(this.video, time, this.options);
    }
    return this.video as unknown as CanvasImageSource;
  }

  close(): void {}
}
