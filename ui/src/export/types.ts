// The export's public types: what the studio hands the run and what it gets back.
import type { SeekableVideo } from "../media/frames";
import type { EditEntry } from "../model/editList";
import type { Section } from "../model/elements/section";
import type { MediaFrame } from "../render/types";
import type { ExportAudioLayer } from "./audio";
import type { ExportQuality } from "./quality";
import type { PhaseSeconds } from "./timing";

/** The flag the dialog's Cancel sets; `signal` also stops waits at once. */
export interface CancelToken {
  cancelled: boolean;
  readonly signal?: AbortSignal;
}

/** A cancel token whose flag, once set, aborts its signal. */
export function newCancelToken(): CancelToken {
  const controller = new AbortController();
  return {
    get cancelled() {
      return controller.signal.aborted;
    },
    set cancelled(on: boolean) {
      if (on) controller.abort();
    },
    signal: controller.signal,
  };
}

/** Positions the imported media a frame shows; `get` answers their frames, like the studio's media cache. */
export interface InsertMediaPreparer {
  get(file: string): MediaFrame | undefined;
  prepare(section: Section, local: number): Promise<void>;
  prepareFrame?(sourceTime: number): Promise<void>;
}

export interface ExportOptions {
  width: number;
  height: number;
  fps: number;
  path: string;
  onProgress?: (fraction: number, text: string) => void;
  cancelToken?: CancelToken;
  /** 0 to 1. */
  sharpen?: number;
  quality?: ExportQuality;
  entries?: readonly EditEntry[];
  /** The picture's place in the video's pixels. */
  sourceRect?: { x: number; y: number; w: number; h: number };
  /** The recording's asset URL, for decoding in order. */
  sourceUrl?: string;
  /** Above this estimated file size the MP4 is fragmented and streamed while it is made. */
  memoryLimitBytes?: number;
  /** Composing workers to use (0: compose on the page); the engine's own choice when missing. */
  composeWorkers?: number;
}

export interface ExportWebcam {
  el: ExportMediaElement;
  startVideoSec: number;
  /** The take's asset URL, for decoding it in order; without it (or when it cannot be decoded) the element is seeked. */
  url?: string;
}

export interface ExportExtras {
  audio?: readonly ExportAudioLayer[];
  webcam?: ExportWebcam | null;
  insertMedia?: InsertMediaPreparer | null;
  /** Asset URLs of imported videos by file: those that open are decoded in order instead of seeked. */
  mediaUrls?: Readonly<Record<string, string>> | null;
}

/** The studio's video element as the export uses it. */
export interface ExportMediaElement extends SeekableVideo {
  readonly paused: boolean;
  pause(): void;
  play(): Promise<void>;
}

export interface ExportResult {
  frames: number;
  seconds: number;
  source: "decode" | "seek";
  hardwareEncoder: boolean;
  encoderNote: string;
  /** The encoder's codec string ("avc1.640028"). */
  codec?: string;
  sharpened: boolean;
  bytes: number;
  bitrate: number;
  profile: PhaseSeconds;
  /** Whether the file went out as fragmented MP4 while it was made. */
  streamed: boolean;
  /** The workers that composed the frames; 0 when the page composed them. */
  composeWorkers?: number;
  /** Whether the webcam take was decoded in order (false: its element was seeked, or there is none). */
  webcamDecoded?: boolean;
  /** Each video decoded in order by file ("recording", "webcam" or the clip's file) and whether it was seeked instead. */
  sources: Record<string, "decode" | "seek">;
  /** What the frames were drawn without or had to stand in for, in the order it happened. */
  fallbacks: ExportFallback[];
}

/**
 * A stand-in the run took: a font that did not load, a picture not ready, a video seeked
 * instead of decoded, a privacy blur that could not be drawn (its region covered).
 */
export interface ExportFallback {
  kind: "font" | "picture" | "seek" | "blur";
  /** The font, the picture's key, the video's file, or the time of the first frame concerned. */
  what: string;
}
