// The export's frames composed on K workers: frame i goes to worker i mod K with everything it
// reads (the recording's and the webcam's frames, the section and backdrop media, new pictures),
// and comes back as an ImageBitmap; the page takes them in order. The caller keeps at most
// `limit` frames in flight, so memory stays bounded whatever K is.
import type { EditEntry } from "../model/editList";
import type { ComposeInput, PictureSource, PointerTrack, SizedSource } from "../render/types";
import { sharpenKernelAvailable } from "./sharpen";

export interface ComposeSetup {
  W: number;
  H: number;
  project: ComposeInput;
  track: PointerTrack;
  entries: readonly EditEntry[];
  background: { key: string; blur: number; dim: number };
  /** The sharpen amount (0..1) each frame gets in its worker; 0 or missing: none. */
  sharpen?: number;
}

export interface StickerSnapshot extends SizedSource {
  kind: "gif" | "image";
}

export interface ComposeJob {
  index: number;
  /** The entry of `setup.entries` the frame belongs to. */
  entry: number;
  /** Source time for a video entry, local time for a section. */
  t: number;
  /** Output time (sections read it). */
  time: number;
  picture?: PictureSource;
  webcam?: SizedSource;
  media: [string, SizedSource][];
  /** Pictures the worker has not had yet, by key. */
  images: [string, ImageBitmap][];
  stickers: [string, StickerSnapshot][];
}

export type WorkerMessage = { kind: "setup"; setup: ComposeSetup } | { kind: "frame"; job: ComposeJob };

export type WorkerAnswer =
  | { index: number; bitmap: ImageBitmap; blurDrawn: boolean; missingFonts: string[] }
  | { index: number; error: string; bitmap?: undefined };

export interface ComposedFrame {
  bitmap: ImageBitmap;
  /** False when a privacy blur could not be drawn and its region was covered. */
  blurDrawn: boolean;
  /** Fonts the frame was drawn without: they did not load in time. */
  missingFonts: string[];
}

/** The workers a machine of `cores` gets: room left for decoding, encoding and the page; at least 1. */
export function composeWorkerCount(cores: number): number {
  return Math.max(1, Math.min(8, Math.floor(cores || 1) - 3));
}

/** What the pool needs of a worker; the page's Worker fits. */
export interface WorkerLike {
  postMessage(message: WorkerMessage, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<WorkerAnswer>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  terminate(): void;
}

export class ComposePool {
  private readonly done = new Map<number, WorkerAnswer>();
  private readonly sentImages: Set<string>[];
  private failure: Error | null = null;
  private wake: (() => void) | null = null;
  private closed = false;

  /** Whether the workers sharpen their own frames (else the page's pass does, where asked). */
  readonly sharpens: boolean;

  /** `answerMs`: a frame not drawn by then fails the export rather than holding it for ever. */
  constructor(
    private readonly workers: WorkerLike[],
    setup: ComposeSetup,
    private readonly answerMs = 60_000,
  ) {
    // A lone worker would sharpen in series with its composing; the page's pass runs beside it,
    // as it does where the engine cannot run the kernel.
    this.sharpens = (setup.sharpen ?? 0) > 0 && workers.length >= 2 && sharpenKernelAvailable();
    setup = { ...setup, sharpen: this.sharpens ? setup.sharpen : 0 };
    this.sentImages = workers.map(() => new Set());
    for (const worker of workers) {
      worker.onmessage = (event) => {
        if (this.closed) {
          event.data.bitmap?.close();
          return;
        }
        this.done.set(event.data.index, event.data);
        this.poke();
      };
      worker.onerror = (event) => {
        this.failure ??= new Error(`compose worker failed: ${event.message || "unknown error"}`);
        this.poke();
      };
      worker.postMessage({ kind: "setup", setup });
    }
  }

  get size(): number {
    return this.workers.length;
  }

  /** Whether the worker that composes frame `index` still needs the picture under `key`. */
  needsImage(index: number, key: string): boolean {
    return !this.sentImages[index % this.workers.length].has(key);
  }

  /**
   * Hands the frame to its worker. Its pictures go with it: frames and bitmaps are cloned into
   * the worker (which closes them), so the caller closes its own copies after this returns.
   */
  submit(job: ComposeJob): void {
    if (this.closed) throw new Error("compose pool closed");
    const slot = job.index % this.workers.length;
    for (const [key] of job.images) this.sentImages[slot].add(key);
    this.workers[slot].postMessage({ kind: "frame", job });
  }

  /** Frame `index`, once its worker has drawn it; the caller closes the bitmap. */
  async take(index: number): Promise<ComposedFrame> {
    for (;;) {
      if (this.failure) throw this.failure;
      const answer = this.done.get(index);
      if (answer) {
        this.done.delete(index);
        if (answer.bitmap === undefined) throw new Error(`compose worker failed: ${answer.error}`);
        return { bitmap: answer.bitmap, blurDrawn: answer.blurDrawn, missingFonts: answer.missingFonts };
      }
      if (this.closed) throw new Error("compose pool closed");
      const answered = await new Promise<boolean>((resolve) => {
        const timer = setTimeout(() => resolve(false), this.answerMs);
        this.wake = () => {
          clearTimeout(timer);
          resolve(true);
        };
      });
      if (!answered) throw new Error(`compose worker gave no frame ${index} in ${this.answerMs / 1000} s`);
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    for (const worker of this.workers) worker.terminate();
    for (const answer of this.done.values()) answer.bitmap?.close();
    this.done.clear();
    this.poke();
  }

  private poke(): void {
    const wake = this.wake;
    this.wake = null;
    wake?.();
  }
}
