// What the export asks of the recording's picture: the frame at a source time, whichever way it
// is produced.

export interface FrameSource {
  readonly kind: "decode" | "seek";
  readonly width: number;
  readonly height: number;
  /** The picture at source time t seconds, to draw at once; it belongs to the source. */
  at(t: number): Promise<CanvasImageSource>;
  close(): void;
}

/** The platform the decoding source reads and decodes with; tests put fakes in its place. */
export interface DecodePlatform {
  fetch: typeof fetch;
  VideoDecoder?: typeof VideoDecoder;
  EncodedVideoChunk: typeof EncodedVideoChunk;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** Milliseconds on a steady clock: deadlines are measured on it. */
  now: () => number;
}

export function pagePlatform(): DecodePlatform {
  return {
    fetch: (input, init) => fetch(input, init),
    VideoDecoder: typeof VideoDecoder === "function" ? VideoDecoder : undefined,
    EncodedVideoChunk: globalThis.EncodedVideoChunk,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    now: () => performance.now(),
  };
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
