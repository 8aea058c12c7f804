// Frames of a WebM (the webcam take, an imported clip) decoded in order: packets from a demuxer read
// over ranged fetches of the asset URL, decoded by the web view's VideoDecoder a few frames ahead.
// Asking in order never re-decodes; a step back or a jump of more than 2.5 s starts a new run at
// the key frame before the time.
import { EncodedPacketSink, Input, MATROSKA, UrlSource, WEBM, type EncodedPacket, type InputVideoTrack } from "mediabunny";
import { errorText, pagePlatform, type DecodePlatform, type FrameSource } from "./types";

const DECODE_QUEUE = 4;
const HELD_FRAMES = 7;
const RESTART_AHEAD_SEC = 2.5;
// A waiting `at` looks at the decoder this often (older engines have no "dequeue" event), and
// gives up after this many looks without a frame: a stalled demuxer or decoder fails the source
// (the export then seeks) rather than holding the export.
const FEED_POLL_MS = 8;
const STALLED_AFTER_POLLS = 1250;
const EPS = 1e-6;

const start = (frame: VideoFrame) => frame.timestamp / 1_000_000;

export class DemuxedFrameSource implements FrameSource {
  readonly kind = "decode";
  private readonly out: VideoFrame[] = [];
  private current: VideoFrame | null = null;
  private currentEnd = 0;
  private decoder: VideoDecoder | null = null;
  private packets: AsyncGenerator<EncodedPacket, void> | null = null;
  private ended = false;
  private drained = false;
  private closed = false;
  private error: unknown = null;
  private wakeAt: (() => void) | null = null;
  private run = 0;

  private constructor(
    private readonly input: Input,
    private readonly sink: EncodedPacketSink,
    readonly width: number,
    readonly height: number,
    readonly frameDur: number,
    readonly config: VideoDecoderConfig,
    private readonly platform: DecodePlatform,
  ) {}

  /** Opens the WebM at url and readies a decoder for its first video track; fails with a plain message. */
  static async open(url: string, platform: DecodePlatform = pagePlatform()): Promise<DemuxedFrameSource> {
    const Decoder = platform.VideoDecoder;
    if (!Decoder) throw new Error("WebCodecs VideoDecoder is not available");
    const input = new Input({
      formats: [WEBM, MATROSKA],
      // A failed read fails the source (the export then seeks) rather than being retried. One
      // request at a time: the engine gives a host six connections, and the recording's reader and
      // the studio's media elements hold some of them open.
      source: new UrlSource(url, {
        fetchFn: platform.fetch,
        requestInit: { cache: "no-store" },
        getRetryDelay: () => null,
        parallelism: 1,
        maxCacheSize: 16 * 1024 * 1024,
      }),
    });
    try {
      const track: InputVideoTrack | null = await input.getPrimaryVideoTrack().catch((error: unknown) => {
        throw new Error(/unsupported|unrecognized/i.test(errorText(error)) ? "not a WebM file" : errorText(error));
      });
      if (!track) throw new Error("no video track");
      const config = await track.getDecoderConfig();
      if (!config) throw new Error(`codec ${track.codec ?? "unknown"} is not decodable here`);
      const supported = await Decoder.isConfigSupported(config).then(
        (answer) => answer.supported === true,
        () => false,
      );
      if (!supported) throw new Error(`codec ${config.codec} is not decodable here`);
      const rate = await track.computePacketStats(30).then(
        (stats) => stats.averagePacketRate,
        () => 30,
      );
      const frameDur = rate > 0 ? 1 / rate : 1 / 30;
      return new DemuxedFrameSource(
        input,
        new EncodedPacketSink(track),
        track.displayWidth,
        track.displayHeight,
        frameDur,
        { ...config, optimizeForLatency: false },
        platform,
      );
    } catch (error) {
      input.dispose();
      throw error;
    }
  }

  async at(t: number): Promise<VideoFrame> {
    if (this.closed) throw new Error("frame source closed");
    const time = Math.max(0, t);
    const cur = this.current;
    if (cur && start(cur) - EPS <= time && time < this.currentEnd - EPS) return cur;
    if (!this.decoder || !cur || time < start(cur) - EPS || time > this.currentEnd + RESTART_AHEAD_SEC) {
      await this.restart(time);
    }
    let waits = 0;
    for (;;) {
      if (this.closed) throw new Error("frame source closed");
      if (this.error) throw this.error;
      const first = this.out[0];
      if (first) {
        waits = 0;
        if (time < start(first) - EPS && this.current && time >= start(this.current) - EPS) return this.current;
        this.take(this.out.shift()!);
        void this.feed();
        if (time < this.currentEnd - EPS || (this.drained && this.out.length === 0)) return this.current!;
        continue;
      }
      if (this.drained) {
        if (this.current) return this.current;
        throw new Error("no frame decoded");
      }
      if (++waits > STALLED_AFTER_POLLS) throw new Error("the decoder gave no frame for 10 s");
      void this.feed();
      await this.waitForWork();
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.run++;
    void this.packets?.return();
    this.packets = null;
    for (const frame of this.out.splice(0)) frame.close();
    this.current?.close();
    this.current = null;
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    this.input.dispose();
    this.wake();
  }

  /** Decoded frames waiting to be handed out (for tests and figures). */
  get heldFrames(): number {
    return this.out.length;
  }

  private take(frame: VideoFrame): void {
    this.current?.close();
    this.current = frame;
    this.currentEnd = start(frame) + (frame.duration ? frame.duration / 1_000_000 : this.frameDur);
  }

  private wake(): void {
    const wake = this.wakeAt;
    this.wakeAt = null;
    wake?.();
  }

  private fail(error: unknown): void {
    this.error ??= error;
    this.wake();
  }

  private waitForWork(): Promise<void> {
    return new Promise<void>((resolve) => {
      this.wakeAt = resolve;
      this.platform.setTimeout(() => this.wake(), FEED_POLL_MS);
    });
  }

  // One feeding at a time: packets are pulled from the demuxer while the decoder and the frames
  // held have room; at the end of the track the decoder is flushed once.
  private feeding: Promise<void> | null = null;
  // The demuxer's packet iterator takes one `next` at a time: a feeding left over from an earlier
  // run (its `next` may never settle once the run is stopped) must not clear a later one.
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
        if (decoder.decodeQueueSize >= DECODE_QUEUE || this.out.length >= HELD_FRAMES) return;
        const next = await packets.next();
        if (run !== this.run) return;
        if (next.done) {
          this.ended = true;
          break;
        }
        decoder.decode(next.value.toEncodedVideoChunk());
      }
      if (run !== this.run || !this.ended || decoder.state !== "configured") return;
      await decoder.flush().catch(() => {});
      if (run !== this.run) return;
      this.drained = true;
      this.wake();
    } catch (error) {
      if (run === this.run) this.fail(error);
    }
  }

  private async restart(t: number): Promise<void> {
    this.run++;
    void this.packets?.return();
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
    if ("ondequeue" in decoder && typeof decoder.addEventListener === "function") {
      decoder.addEventListener("dequeue", () => {
        if (run === this.run) this.wake();
      });
    }
    decoder.configure(this.config);
    this.decoder = decoder;
    const key = (await this.sink.getKeyPacket(t, { verifyKeyPackets: true })) ?? (await this.sink.getFirstPacket());
    if (run !== this.run) return;
    if (!key) {
      this.ended = true;
      this.drained = true;
      return;
    }
    this.packets = this.sink.packets(key);
  }
}
