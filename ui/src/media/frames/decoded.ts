// A video decoded in order, whatever its container: a packet source (mp4box.js for MP4, the
// demuxer for WebM) hands encoded chunks from a key frame on, the web view's VideoDecoder decodes
// them a few frames ahead, and `at` hands out the frame that holds each asked time. Asking in order
// never re-decodes; a step back or a jump of more than 2.5 s starts a new run at the key frame
// before the time. A run that gives no frame by its deadline fails the source, so the export seeks
// instead of waiting on it.
import { pagePlatform, type DecodePlatform, type FrameSource } from "./types";

/** Encoded chunks of one run, in decode order; null after the last. */
export interface PacketRun {
  next(): Promise<EncodedVideoChunk | null>;
  stop(): void;
}

/** What a container gives the decoder: its track's size, length and configuration, and runs of packets. */
export interface PacketSource {
  readonly width: number;
  readonly height: number;
  /** Seconds. */
  readonly duration: number;
  /** A frame's length where a frame states none. */
  readonly frameDur: number;
  readonly config: VideoDecoderConfig;
  /** Packets from the key frame at or before t. */
  from(t: number): Promise<PacketRun>;
  close(): void;
}

// The decoder gets at most 4 queued chunks and at most 7 decoded frames wait to be handed out.
const DECODE_QUEUE = 4;
const HELD_FRAMES = 7;
const RESTART_AHEAD_SEC = 2.5;
// A decoder may hold frames until it is given more input: a waiting `at` feeds it this often.
const FEED_POLL_MS = 8;
/** How long `at` waits for a frame, on the clock, before the source fails. */
export const FRAME_DEADLINE_MS = 10_000;
const EPS = 1e-6;

const start = (frame: VideoFrame) => frame.timestamp / 1_000_000;

export class DecodedFrameSource implements FrameSource {
  readonly kind = "decode";
  private readonly out: VideoFrame[] = [];
  private current: VideoFrame | null = null;
  private currentEnd = 0;
  private decoder: VideoDecoder | null = null;
  private packets: PacketRun | null = null;
  private run = 0;
  private ended = false;
  private drained = false;
  private closed = false;
  private error: unknown = null;
  private wakeAt: (() => void) | null = null;
  private timer: unknown = null;
  private feeding: Promise<void> | null = null;

  constructor(
    private readonly source: PacketSource,
    private readonly platform: DecodePlatform = pagePlatform(),
    private readonly deadlineMs = FRAME_DEADLINE_MS,
  ) {}

  get width(): number {
    return this.source.width;
  }
  get height(): number {
    return this.source.height;
  }
  get duration(): number {
    return this.source.duration;
  }
  get frameDur(): number {
    return this.source.frameDur;
  }
  get config(): VideoDecoderConfig {
    return this.source.config;
  }

  async at(t: number): Promise<VideoFrame> {
    if (this.closed) throw new Error("frame source closed");
    const last = this.duration > 0 ? this.duration - 0.0001 : Infinity;
    const time = Math.max(0, Math.min(t, last));
    const cur = this.current;
    if (cur && start(cur) - EPS <= time && time < this.currentEnd - EPS) return cur;
    if (!this.decoder || !cur || time < start(cur) - EPS || time > this.currentEnd + RESTART_AHEAD_SEC) {
      await this.restart(time);
    }
    let waitedFrom = this.platform.now();
    for (;;) {
      if (this.closed) throw new Error("frame source closed");
      if (this.error) throw this.error;
      const first = this.out[0];
      if (first) {
        waitedFrom = this.platform.now();
        const d = start(first);
        const p = this.out[1] ? start(this.out[1]) : d + (first.duration ? first.duration / 1_000_000 : this.frameDur);
        if (time < d - EPS && this.current && time >= start(this.current) - EPS) return this.current;
        this.take(this.out.shift()!);
        void this.feed();
        if (time < d - EPS || time < p - EPS || (this.drained && this.out.length === 0)) return this.current!;
        continue;
      }
      if (this.drained) {
        if (this.current) return this.current;
        throw new Error("no frame decoded");
      }
      if (this.platform.now() - waitedFrom >= this.deadlineMs) {
        throw new Error(`the decoder gave no frame for ${this.deadlineMs / 1000} s`);
      }
      void this.feed();
      await this.waitForWork(this.deadlineMs - (this.platform.now() - waitedFrom));
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.run++;
    this.packets?.stop();
    this.packets = null;
    for (const frame of this.out.splice(0)) frame.close();
    this.current?.close();
    this.current = null;
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    this.source.close();
    this.wake();
  }

  private withinDeadline<T>(work: Promise<T>, what: string): Promise<T> {
    let timer: unknown = null;
    const late = new Promise<never>((_, reject) => {
      timer = this.platform.setTimeout(() => reject(new Error(`${what} for ${this.deadlineMs / 1000} s`)), this.deadlineMs);
    });
    return Promise.race([work, late]).finally(() => this.platform.clearTimeout(timer));
  }

  private take(frame: VideoFrame): void {
    this.current?.close();
    this.current = frame;
    this.currentEnd = start(frame) + (frame.duration ? frame.duration / 1_000_000 : this.frameDur);
  }

  private wake(): void {
    if (this.timer !== null) this.platform.clearTimeout(this.timer);
    this.timer = null;
    const wake = this.wakeAt;
    this.wakeAt = null;
    wake?.();
  }

  private fail(error: unknown): void {
    this.error ??= error;
    this.wake();
  }

  // Until a frame, a "dequeue", a failure or the next poll: a decoder may take its queue in
  // without a "dequeue" for each chunk (or have no such event), and only more input gets its
  // frames out.
  private waitForWork(leftMs: number): Promise<void> {
    return new Promise<void>((resolve) => {
      this.wakeAt = resolve;
      const ms = Math.min(FEED_POLL_MS, Math.max(1, leftMs));
      this.timer = this.platform.setTimeout(() => {
        this.timer = null;
        this.wake();
      }, ms);
    });
  }

  // One feeding at a time: chunks are pulled while the decoder and the frames held have room; at
  // the end of the run the decoder is flushed once. A feeding left over from an earlier run (its
  // `next` may never settle once the run is stopped) must not clear a later one.
  private feed(): Promise<void> {
    if (!this.feeding) {
      const feeding: Promise<void> = this.feedNow().finally(() => {
        if (this.feeding === feeding) this.feeding = null;
      });
      this.feeding = feeding;
    }
    return this.feeding;
  }

  private async feedNow(): Promise<void> {
    const run = this.run;
    const decoder = this.decoder;
    const packets = this.packets;
    if (!decoder || !packets) return;
    try {
      while (run === this.run && !this.ended && decoder.state === "configured") {
        // Frames still in the decoder's queue will be held too once they come out.
        const queued = decoder.decodeQueueSize;
        if (queued >= DECODE_QUEUE || this.out.length + queued >= HELD_FRAMES) return;
        const chunk = await packets.next();
        if (run !== this.run) return;
        if (chunk === null) {
          this.ended = true;
          break;
        }
        decoder.decode(chunk);
      }
      if (run !== this.run || !this.ended || decoder.state !== "configured") return;
      // Drained only once the flush has delivered the frames the decoder still held.
      await decoder.flush().catch(() => {});
      if (run !== this.run) return;
      this.drained = true;
      this.wake();
    } catch (error) {
      if (run === this.run) this.fail(error);
    }
  }

  private async restart(t: number): Promise<void> {
    // The new decoder must start at a key frame: nothing of the old run may reach it.
    this.run++;
    this.packets?.stop();
    this.packets = null;
    for (const frame of this.out.splice(0)) frame.close();
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    this.ended = false;
    this.drained = false;
    this.feeding = null;
    const run = this.run;
    const Decoder = this.platform.VideoDecoder!;
    const decoder: VideoDecoder = new Decoder({
      output: (frame) => {
        if (run !== this.run || this.closed) {
          frame.close();
          return;
        }
        this.out.push(frame);
        this.wake();
      },
      error: (error) => {
        if (run === this.run) this.fail(error);
      },
    });
    // Older engines' decoders are no event targets and have no "dequeue".
    if ("ondequeue" in decoder && typeof decoder.addEventListener === "function") {
      decoder.addEventListener("dequeue", () => {
        if (run !== this.run) return;
        void this.feed();
        this.wake();
      });
    }
    decoder.configure(this.source.config);
    this.decoder = decoder;
    const packets = await this.withinDeadline(this.source.from(t), "the video gave no packet");
    if (run !== this.run) {
      packets.stop();
      return;
    }
    this.packets = packets;
  }
}
