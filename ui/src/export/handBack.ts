// How a composing worker hands its frame back to the page. "bitmap": its canvas as an ImageBitmap,
// which the page wraps in a VideoFrame for the encoder; where the canvas draws on a GPU, the
// encoder reads it back on the page's thread, which waits there until the GPU has drawn the frame
// and so cannot decode or feed meanwhile. "pixels": the worker reads its canvas back into memory
// itself and hands over a VideoFrame of those pixels, which the encoder takes without waiting.

export type HandBack = "bitmap" | "pixels";

// Frames left out at the start (workers starting, faces loading), frames timed per way, and frames
// let through after a switch before timing (those composed before it are still coming back).
const START_FRAMES = 6;
const TIMED_FRAMES = 12;

/**
 * The hand-back the run uses, chosen by the loop's own pace: a stretch of frames each way, timed
 * from take to take, and the faster kept for the rest. Frames in flight when the way changes are
 * let through untimed.
 */
export class HandBackChoice {
  private readonly spentMs: Record<HandBack, number> = { bitmap: 0, pixels: 0 };
  private readonly timed: Record<HandBack, number> = { bitmap: 0, pixels: 0 };
  private readonly sentAs = new Map<number, HandBack>();
  // The first frame taken each way: the interval before it, and those of the frames in flight
  // behind it, still carry the other way's frames.
  private readonly firstOf: Record<HandBack, number | null> = { bitmap: null, pixels: null };
  private lastTakeMs: number | null = null;
  private chosen: HandBack | null;
  private trying: HandBack = "bitmap";

  /** `inFlight`: frames the composer holds besides the one taken; `chosen`: settled beforehand. */
  constructor(
    private readonly inFlight: number,
    chosen: HandBack | null = null,
  ) {
    this.chosen = chosen;
  }

  /** The way settled on, or null while both are being timed. */
  get settled(): HandBack | null {
    return this.chosen;
  }

  /** What the frames came back as: the way settled on, else the one being timed. */
  describe(): string {
    return this.chosen ?? `${this.trying} (still timing both ways)`;
  }

  /** The way frame `index` is to come back. */
  wayFor(index: number): HandBack {
    const way = this.chosen ?? this.trying;
    if (this.chosen === null) this.sentAs.set(index, way);
    return way;
  }

  /** The worker could not read its pixels: bitmaps from now on. */
  pixelsFailed(): void {
    this.chosen = "bitmap";
  }

  /** Frame `index` was taken at `nowMs`; times the interval since the last take. */
  taken(index: number, nowMs: number): void {
    const last = this.lastTakeMs;
    this.lastTakeMs = nowMs;
    const way = this.sentAs.get(index);
    this.sentAs.delete(index);
    if (this.chosen !== null || way === undefined || last === null) return;
    if (index < START_FRAMES || way !== this.trying) return;
    const first = (this.firstOf[way] ??= index);
    if (index <= first + this.inFlight) return;
    this.spentMs[way] += nowMs - last;
    if (++this.timed[way] < TIMED_FRAMES) return;
    if (way === "bitmap") this.trying = "pixels";
    else this.chosen = this.spentMs.pixels < this.spentMs.bitmap ? "pixels" : "bitmap";
  }
}

/**
 * A worker's canvas read back into memory, as a VideoFrame of those pixels. The buffer read into
 * is kept and only grown; the frame made of it holds its own copy.
 */
export class PixelReader {
  private buffer: Uint8Array<ArrayBuffer> | null = null;

  async frameOf(canvas: OffscreenCanvas): Promise<VideoFrame> {
    const drawn = new VideoFrame(canvas, { timestamp: 0 });
    try {
      const format = drawn.format;
      if (!format) throw new Error("the composed frame has no pixel format");
      const bytes = drawn.allocationSize();
      if (!this.buffer || this.buffer.byteLength < bytes) this.buffer = new Uint8Array(bytes);
      const layout = await drawn.copyTo(this.buffer);
      const { codedWidth, codedHeight } = drawn;
      return new VideoFrame(this.buffer, { format, codedWidth, codedHeight, timestamp: 0, layout });
    } finally {
      drawn.close();
    }
  }
}
