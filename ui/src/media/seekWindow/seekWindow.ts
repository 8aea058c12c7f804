// The recording's frames around a dragged playhead, decoded by the page's own VideoDecoder. The
// element's own seek decodes from the key frame before the time too, but several times slower;
// here the frames decoded on the way are kept, a bounded window of them around the playhead, so
// the picture follows a drag. The movie header gives every sample's place in the file: a seek
// reads the bytes from the key frame before it to a few frames past it in one ranged read and
// decodes them. A seek further on in the same run of frames goes on from the last one given to
// the decoder, so a drag decodes each frame once; the decoder is flushed (after which it must
// start again from a key frame) only once no seek has come for a while.
import { checkBody, fetchFrom } from "../frames/fetching";
import { openVideoTrack } from "../frames/mp4";
import { errorText, pagePlatform, type DecodePlatform } from "../frames/types";

/** At most this many decoded frames are held. */
export const WINDOW_FRAMES = 30;
/** Frames decoded past the asked one by default, so steps forward land at once. */
export const AHEAD_FRAMES = 10;
/** The decoder is flushed once no seek has come for this long after its last frames were given. */
export const IDLE_FLUSH_MS = 80;

/** How a window decodes. */
export interface WindowOptions {
  /** At most this many decoded frames are held. */
  bound: number;
  /** Frames decoded past each asked one; a drag that runs on wastes them. */
  ahead: number;
  /** The decoder is flushed once no seek has come for this long after its last frames were given. */
  idleMs: number;
  /**
   * At most this many frames are given to the decoder at once: then the latest ask decides where
   * it goes on, so a drag faster than the decoder jumps to the key frame before the playhead
   * rather than finishing a run of frames it has left.
   */
  runFrames: number;
}

export const defaultWindowOptions: WindowOptions = {
  bound: WINDOW_FRAMES,
  ahead: AHEAD_FRAMES,
  idleMs: IDLE_FLUSH_MS,
  runFrames: Number.POSITIVE_INFINITY,
};
const EPS = 1e-6;

/** One coded sample of the video track, in decode order. */
export interface CodedSample {
  /** Presentation start and end, seconds. */
  cts: number;
  end: number;
  /** Byte offset and size in the file. */
  offset: number;
  size: number;
  key: boolean;
}

/** Reads the file's bytes from `from` to `to` (exclusive) into `into`, grown when short; answers the buffer holding them. */
export type ByteReader = (from: number, to: number, into: Uint8Array<ArrayBuffer>) => Promise<Uint8Array<ArrayBuffer>>;

/** The frames a dragged playhead draws from; the studio's loop asks and reads, and hears arrivals. */
export interface FrameWindow {
  /** The held frame whose span holds source time t, or null. */
  frameAt(t: number): VideoFrame | null;
  /** The held frame nearest source time t, or null when none is held: what a drag shows until the exact one lands. */
  nearest(t: number): VideoFrame | null;
  /** Moves the playhead to t: frames too far from it are closed, and the frame at t is decoded unless held or on its way. */
  seek(t: number): void;
  /** Lets go of every held frame and the decoder, and forgets what waits; the next seek decodes anew. */
  release(): void;
  /** A frame is being decoded or waits to be. */
  readonly busy: boolean;
  /** The window gave up (a read or decoder error): the element is drawn instead. */
  readonly failed: boolean;
  /** Hears each frame that lands; answers the stop. */
  onFrame(listener: () => void): () => void;
  close(): void;
}

/** The distance that decides which frames go first: those behind the playhead count double, since steps and plays go forward. */
const distance = (playhead: number, cts: number) => (cts < playhead ? 2 * (playhead - cts) : cts - playhead);

export class SeekWindow implements FrameWindow {
  /** Held frames in presentation order. */
  private readonly held: VideoFrame[] = [];
  /** Sample indices (decode order) sorted by presentation time. */
  private readonly byTime: number[];
  private readonly indexOfStamp = new Map<number, number>();
  private readonly listeners = new Set<() => void>();
  private decoder: VideoDecoder | null = null;
  private bytes: Uint8Array<ArrayBuffer> = new Uint8Array(0);
  private playhead = 0;
  /** The decode-order range of the running decode, or null. */
  private running: { first: number; last: number } | null = null;
  /** The latest time asked while a decode ran: decoded next. */
  private waiting: number | null = null;
  /** The last sample given to the decoder since it last had a key frame; null: it needs a key frame next. */
  private fed: number | null = null;
  /** Ends the wait before a flush early: a seek came. */
  private wakeIdle: (() => void) | null = null;
  private closed = false;
  private error: unknown = null;
  /** Decodes started (for tests and figures). */
  decodes = 0;
  /** Counts releases: a decode started before the latest one keeps nothing it brings. */
  private releases = 0;
  private readonly options: WindowOptions;

  constructor(
    private readonly samples: readonly CodedSample[],
    private readonly config: VideoDecoderConfig,
    private readonly read: ByteReader,
    private readonly platform: Pick<DecodePlatform, "VideoDecoder" | "EncodedVideoChunk">,
    options: Partial<WindowOptions> = {},
  ) {
    this.options = { ...defaultWindowOptions, ...options };
    this.byTime = samples.map((_, i) => i).sort((a, b) => samples[a].cts - samples[b].cts);
    samples.forEach((s, i) => this.indexOfStamp.set(stamp(s.cts), i));
  }

  /** Opens the MP4 at url: its movie header and a decoder configuration; fails with a plain message. */
  static async open(
    url: string,
    options: Partial<WindowOptions> = {},
    platform: DecodePlatform = pagePlatform(),
  ): Promise<SeekWindow> {
    const { track, trak, config } = await openVideoTrack(platform, url, false);
    const scale = track.timescale;
    const samples: CodedSample[] = (trak.samples ?? []).map((s) => ({
      cts: s.cts / scale,
      end: (s.cts + (s.duration || 1)) / scale,
      offset: s.offset,
      size: s.size,
      key: s.is_sync,
    }));
    if (samples.length === 0) throw new Error("no video samples");
    return new SeekWindow(samples, config, rangeReader(platform, url), platform, options);
  }

  get busy(): boolean {
    return this.running !== null || this.waiting !== null;
  }

  get failed(): boolean {
    return this.error !== null || this.closed;
  }

  /** Frames held now. */
  get size(): number {
    return this.held.length;
  }

  frameAt(t: number): VideoFrame | null {
    const i = this.sampleAt(t);
    const s = this.samples[i];
    return this.held.find((f) => f.timestamp === stamp(s.cts)) ?? null;
  }

  seek(t: number): void {
    if (this.failed) return;
    this.playhead = t;
    this.trim();
    const target = this.sampleAt(t);
    if (this.frameAt(t)) {
      this.waiting = null;
      return;
    }
    if (this.running) {
      // Only the latest ask waits; one the running decode will bring needs nothing more.
      this.waiting = this.running.first <= target && target <= this.running.last ? null : t;
      if (this.waiting !== null) this.wakeIdle?.();
      return;
    }
    this.waiting = null;
    void this.decode(target);
  }

  nearest(t: number): VideoFrame | null {
    let best: VideoFrame | null = null;
    for (const f of this.held) if (!best || Math.abs(seconds(f) - t) < Math.abs(seconds(best) - t)) best = f;
    return best;
  }

  release(): void {
    if (this.closed) return;
    this.releases++;
    this.waiting = null;
    this.fed = null;
    this.wakeIdle?.();
    for (const f of this.held.splice(0)) f.close();
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    this.decoder = null;
  }

  onFrame(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    for (const f of this.held.splice(0)) f.close();
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    this.decoder = null;
    this.listeners.clear();
  }

  /** The sample (decode-order index) whose presentation span holds t; the first or last outside the track. */
  private sampleAt(t: number): number {
    const { byTime, samples } = this;
    let lo = 0;
    let hi = byTime.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (samples[byTime[mid]].cts <= t + EPS) lo = mid;
      else hi = mid - 1;
    }
    return byTime[lo];
  }

  /** The key frame at or before sample i (decode order). */
  private keyOf(i: number): number {
    while (i > 0 && !this.samples[i].key) i--;
    return i;
  }

  private async decode(target: number): Promise<void> {
    const key = this.keyOf(target);
    // Further on in the run the decoder is in: go on from where it was.
    const fed = this.fed;
    const first = fed !== null && fed < target && this.keyOf(fed) === key ? fed + 1 : key;
    const last = Math.min(this.samples.length - 1, target + this.options.ahead, first + this.options.runFrames - 1);
    this.running = { first, last };
    this.decodes++;
    const release = this.releases;
    const dropped = () => this.closed || this.releases !== release;
    try {
      const from = this.samples[first].offset;
      let to = from;
      for (let i = first; i <= last; i++) to = Math.max(to, this.samples[i].offset + this.samples[i].size);
      this.bytes = await this.read(from, to, this.bytes);
      if (dropped()) return;
      const decoder = this.openDecoder();
      const Chunk = this.platform.EncodedVideoChunk;
      this.fed = last;
      // Short of the frame asked for: it is asked again after this run, unless a later ask came.
      if (last < target) this.waiting ??= this.playhead;
      for (let i = first; i <= last; i++) {
        const s = this.samples[i];
        decoder.decode(
          new Chunk({
            type: s.key ? "key" : "delta",
            timestamp: stamp(s.cts),
            duration: Math.round((s.end - s.cts) * 1_000_000),
            data: this.bytes.subarray(s.offset - from, s.offset - from + s.size),
          }),
        );
      }
      // Given faster than it decodes, a drag's runs would pile up in the decoder's queue, where no
      // later ask can overtake them.
      if (this.waiting !== null) await drained(decoder, dropped);
      // A seek that comes meanwhile goes on from here; without one, the decoder gives up what it holds.
      await this.idle();
      if (this.waiting === null && !dropped()) {
        this.fed = null;
        await decoder.flush();
      }
    } catch (error) {
      // A release closes the decoder under a running decode: that is no failure.
      if (!dropped()) {
        this.error ??= error;
        console.warn(`[preview] decoded seeks unavailable, seeking the element: ${errorText(error)}`);
      }
    } finally {
      this.running = null;
    }
    if (this.closed || this.failed) return;
    if (!dropped()) this.tell();
    const next = this.waiting;
    this.waiting = null;
    if (next !== null) this.seek(next);
  }

  /** Resolves after idleMs, or at once when a seek comes or the window lets go. */
  private idle(): Promise<void> {
    if (this.options.idleMs <= 0 || this.waiting !== null) return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        if (this.wakeIdle === done) this.wakeIdle = null;
        resolve();
      };
      const timer = setTimeout(done, this.options.idleMs);
      this.wakeIdle = done;
    });
  }

  private openDecoder(): VideoDecoder {
    if (this.decoder && this.decoder.state === "configured") return this.decoder;
    const Decoder = this.platform.VideoDecoder!;
    const decoder = new Decoder({
      output: (frame) => this.take(frame),
      error: (error) => {
        this.error ??= error;
      },
    });
    decoder.configure(this.config);
    this.decoder = decoder;
    return decoder;
  }

  /** A decoded frame: kept in presentation order unless already held; the window trimmed to its bound. */
  private take(frame: VideoFrame): void {
    if (this.closed || this.held.some((f) => f.timestamp === frame.timestamp) || !this.indexOfStamp.has(frame.timestamp)) {
      frame.close();
      return;
    }
    let i = this.held.length;
    while (i > 0 && this.held[i - 1].timestamp > frame.timestamp) i--;
    this.held.splice(i, 0, frame);
    this.trim();
    if (this.held.includes(frame) && frame === this.frameAt(this.playhead)) this.tell();
  }

  /** Closes the frames farthest from the playhead until the bound holds. */
  private trim(): void {
    while (this.held.length > this.options.bound) {
      let worst = 0;
      for (let i = 1; i < this.held.length; i++)
        if (distance(this.playhead, seconds(this.held[i])) > distance(this.playhead, seconds(this.held[worst]))) worst = i;
      this.held.splice(worst, 1)[0].close();
    }
  }

  private tell(): void {
    for (const l of [...this.listeners]) l();
  }
}

/** Resolves once the decoder has at most one chunk waiting, or is let go. */
async function drained(decoder: VideoDecoder, dropped: () => boolean): Promise<void> {
  while (decoder.decodeQueueSize > 1 && decoder.state === "configured" && !dropped())
    await new Promise((resolve) => setTimeout(resolve, 4));
}

const stamp = (s: number) => Math.round(s * 1_000_000);
const seconds = (frame: VideoFrame) => frame.timestamp / 1_000_000;

/** Ranged reads of url: one request from `from`, read until `to`, then cancelled. */
export function rangeReader(platform: DecodePlatform, url: string): ByteReader {
  return async (from, to, into) => {
    const body = checkBody(url, from, await fetchFrom(platform, url, from));
    const reader = body.getReader();
    // Kept and grown only: a fresh buffer per seek would be touched anew each time.
    const buffer = into.byteLength >= to - from ? into : new Uint8Array(to - from);
    let got = 0;
    try {
      while (got < to - from) {
        const { done, value } = await reader.read();
        if (done) break;
        const take = Math.min(value.byteLength, to - from - got);
        buffer.set(value.subarray(0, take), got);
        got += take;
      }
    } finally {
      void reader.cancel().catch(() => {});
    }
    if (got < to - from) throw new Error(`${url} ended at ${from + got} of ${to} bytes`);
    return buffer;
  };
}
