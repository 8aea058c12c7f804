// The recording decoded in order: mp4box.js demultiplexes ranged reads of the MP4, the web view's
// VideoDecoder decodes, and `at` hands out the frame that holds each asked time. The reader, the
// decoder's output and `at` meet through `kick` and two wake-ups, all on the page's thread.
import type { ISOFile, Movie, Sample, Track } from "mp4box";
import { checkBody, checkMp4Head, couldNotRead, fetchFrom, sizeFrom } from "./fetching";
import { appendAt, codecDescription, probeMp4, type TrackBox } from "./mp4";
import { errorText, pagePlatform, type DecodePlatform, type FrameSource } from "./types";

// Back-pressure: the reader pauses above 96 pending samples and is woken below 24; the decoder
// gets at most 4 queued samples and at most 7 decoded frames wait to be handed out.
const PAUSE_ABOVE = 96;
const RESUME_BELOW = 24;
const DECODE_QUEUE = 4;
const HELD_FRAMES = 7;
const RESTART_AHEAD_SEC = 2.5;
const BATCH = 30;
// A decoder may hold frames until it is given more input; without a "dequeue" event (older
// engines) a waiting `at` feeds it this often.
const FEED_POLL_MS = 8;
const EPS = 1e-6;

interface PendingSample {
  cts: number;
  end: number;
  chunk: EncodedVideoChunk;
}

const start = (frame: VideoFrame) => frame.timestamp / 1_000_000;

export class SequentialFrameSource implements FrameSource {
  readonly kind = "decode";
  readonly width: number;
  readonly height: number;
  readonly duration: number;
  readonly trackId: number;
  readonly timescale: number;
  readonly frameDur: number;
  fileSize: number;

  private readonly pending: PendingSample[] = [];
  private readonly out: VideoFrame[] = [];
  private current: VideoFrame | null = null;
  private currentEnd = 0;
  private restartFrom = 0;
  private decoder: VideoDecoder | null = null;
  private abort: AbortController | null = null;
  private reading: Promise<void> | null = null;
  private eof = false;
  private flushing = false;
  private drained = false;
  private closed = false;
  private error: unknown = null;
  private wakeAt: (() => void) | null = null;
  private wakeReader: (() => void) | null = null;
  private pollTimer: unknown = null;

  private constructor(
    readonly url: string,
    private readonly platform: DecodePlatform,
    private readonly file: ISOFile,
    readonly info: Movie,
    track: Track,
    private readonly trak: TrackBox,
    readonly config: VideoDecoderConfig,
    sizeBytes: number,
  ) {
    this.trackId = track.id;
    this.timescale = track.timescale;
    this.duration = track.duration / track.timescale;
    this.width = track.video?.width ?? track.track_width;
    this.height = track.video?.height ?? track.track_height;
    this.frameDur = track.nb_samples > 1 ? this.duration / track.nb_samples : 1 / 30;
    this.fileSize = sizeBytes;
    file.onSamples = (_id, _user, samples) => this.onSamples(samples);
    file.onError = (_module, message) => this.fail(new Error(`mp4box: ${message}`));
    file.setExtractionOptions(track.id, null, { nbSamples: BATCH });
  }

  /** Probes the MP4 at url and readies a decoder configuration; fails with a plain message. */
  static async open(url: string, platform: DecodePlatform = pagePlatform()): Promise<SequentialFrameSource> {
    const Decoder = platform.VideoDecoder;
    if (!Decoder) throw new Error("WebCodecs VideoDecoder is not available");
    await checkMp4Head(platform, url);
    const { file, info, sizeBytes } = await probeMp4(platform, url);
    const track = info.videoTracks[0];
    if (!track) throw new Error("no video track");
    const trak = file.getTrackById(track.id);
    const base: VideoDecoderConfig = {
      codec: track.codec,
      codedWidth: track.video?.width ?? track.track_width,
      codedHeight: track.video?.height ?? track.track_height,
      description: codecDescription(trak),
      optimizeForLatency: false,
    };
    const supported = (config: VideoDecoderConfig) =>
      Decoder.isConfigSupported(config).then(
        (answer) => answer.supported === true,
        () => false,
      );
    const hardware: VideoDecoderConfig = { ...base, hardwareAcceleration: "prefer-hardware" };
    let config: VideoDecoderConfig;
    if (await supported(hardware)) config = hardware;
    else if (await supported(base)) config = base;
    else throw new Error(`codec ${track.codec} is not decodable here`);
    return new SequentialFrameSource(url, platform, file, info, track, trak, config, sizeBytes);
  }

  async at(t: number): Promise<CanvasImageSource> {
    if (this.closed) throw new Error("frame source closed");
    const time = Math.max(0, Math.min(t, this.duration - 0.0001));
    const cur = this.current;
    if (cur && start(cur) - EPS <= time && time < this.currentEnd - EPS) return cur;
    if (!this.decoder || !cur || time < start(cur) - EPS || time > this.currentEnd + RESTART_AHEAD_SEC) {
      await this.restart(time);
    }
    for (;;) {
      if (this.closed) throw new Error("frame source closed");
      if (this.error) throw this.error;
      const first = this.out[0];
      if (first) {
        const d = start(first);
        const p = this.out[1] ? start(this.out[1]) : d + (first.duration ? first.duration / 1_000_000 : this.frameDur);
        if (time < d - EPS && this.current && time >= start(this.current) - EPS) return this.current;
        this.take(this.out.shift()!);
        this.feed();
        if (time < d - EPS || time < p - EPS) return this.current!;
        continue;
      }
      if (this.drained && this.pending.length === 0 && this.decoder!.decodeQueueSize === 0) {
        if (this.current) return this.current;
        throw new Error("no frame decoded");
      }
      this.feed();
      await this.waitForWork();
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    void this.stopReader();
    for (const frame of this.out.splice(0)) frame.close();
    this.current?.close();
    this.current = null;
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    try {
      this.file.stop();
    } catch {
      // The parser may already be torn down; closing must not fail.
    }
    this.wake();
  }

  /** Decoded frames waiting to be handed out (for tests and figures). */
  get heldFrames(): number {
    return this.out.length;
  }

  private fail(error: unknown): void {
    this.error ??= error;
    this.kick();
  }

  private onSamples(samples: Sample[]): void {
    const Chunk = this.platform.EncodedVideoChunk;
    for (const sample of samples) {
      if (!sample.data) continue;
      const cts = sample.cts / this.timescale;
      if (cts < this.restartFrom - EPS && !sample.is_sync) {
        this.file.releaseUsedSamples(this.trackId, sample.number + 1);
        continue;
      }
      const duration = (sample.duration || 1) / this.timescale;
      const chunk = new Chunk({
        type: sample.is_sync ? "key" : "delta",
        timestamp: Math.round(cts * 1_000_000),
        duration: Math.round(duration * 1_000_000),
        data: sample.data,
      });
      this.pending.push({ cts, end: cts + duration, chunk });
      this.file.releaseUsedSamples(this.trackId, sample.number + 1);
    }
    this.kick();
  }

  private kick(): void {
    this.feed();
    this.wake();
    if (this.pending.length < RESUME_BELOW) {
      const wake = this.wakeReader;
      this.wakeReader = null;
      wake?.();
    }
  }

  private wake(): void {
    const wake = this.wakeAt;
    this.wakeAt = null;
    if (this.pollTimer !== null) this.platform.clearTimeout(this.pollTimer);
    this.pollTimer = null;
    wake?.();
  }

  // Until the next kick, a "dequeue" of the decoder, or the poll where that event is missing.
  private waitForWork(): Promise<void> {
    return new Promise<void>((resolve) => {
      this.wakeAt = resolve;
      if (!this.hasDequeueEvent()) this.pollTimer = this.platform.setTimeout(() => this.kick(), FEED_POLL_MS);
    });
  }

  private hasDequeueEvent(): boolean {
    return this.decoder !== null && "ondequeue" in this.decoder;
  }

  private feed(): void {
    const decoder = this.decoder;
    if (!decoder || decoder.state !== "configured") return;
    while (this.pending.length > 0 && decoder.decodeQueueSize < DECODE_QUEUE && this.out.length < HELD_FRAMES) {
      decoder.decode(this.pending.shift()!.chunk);
    }
    if (this.pending.length === 0 && this.eof && !this.flushing && decoder.decodeQueueSize === 0) {
      // Drained only once the flush has delivered the frames the decoder still held.
      this.flushing = true;
      const done = () => {
        if (decoder !== this.decoder) return;
        this.drained = true;
        this.kick();
      };
      decoder.flush().then(done, done);
    }
  }

  private take(frame: VideoFrame): void {
    this.current?.close();
    this.current = frame;
    this.currentEnd = start(frame) + (frame.duration ? frame.duration / 1_000_000 : this.frameDur);
  }

  private openDecoder(): void {
    if (this.decoder && this.decoder.state !== "closed") this.decoder.close();
    const Decoder = this.platform.VideoDecoder!;
    const decoder: VideoDecoder = new Decoder({
      output: (frame) => {
        if (decoder !== this.decoder || this.closed) {
          frame.close();
          return;
        }
        this.out.push(frame);
        this.kick();
      },
      error: (error) => {
        if (decoder === this.decoder) this.fail(error);
      },
    });
    // Older engines' decoders are no event targets and have no "dequeue".
    if ("ondequeue" in decoder && typeof decoder.addEventListener === "function") {
      decoder.addEventListener("dequeue", () => {
        if (decoder === this.decoder && this.wakeAt) this.kick();
      });
    }
    this.decoder = decoder;
    decoder.configure(this.config);
  }

  private async restart(t: number): Promise<void> {
    // The new decoder must start at a key frame: nothing of the old run may reach it.
    this.pending.length = 0;
    for (const frame of this.out.splice(0)) frame.close();
    this.openDecoder();
    await this.startReader(t);
  }

  private async stopReader(): Promise<void> {
    this.abort?.abort();
    const wake = this.wakeReader;
    this.wakeReader = null;
    wake?.();
    const running = this.reading;
    this.reading = null;
    this.abort = null;
    if (running) await running;
  }

  private async startReader(t: number): Promise<void> {
    await this.stopReader();
    this.file.stop();
    const time = Math.max(0, Math.min(t, this.duration - 0.001));
    this.pending.length = 0;
    this.eof = false;
    this.flushing = false;
    this.drained = false;
    const seek = this.file.seekTrack(time, true, this.trak);
    this.restartFrom = seek.time;
    const position = this.file.stream.getEndFilePositionAfter(seek.offset);
    this.file.start();
    const abort = new AbortController();
    this.abort = abort;
    this.reading = this.read(position, abort.signal);
  }

  private async read(from: number, signal: AbortSignal): Promise<void> {
    try {
      let position = from;
      if (!(this.fileSize > 0 && position >= this.fileSize)) {
        const response = await fetchFrom(this.platform, this.url, position, signal);
        if (response.status === 416) {
          void response.body?.cancel().catch(() => {});
        } else {
          const body = checkBody(this.url, position, response);
          this.fileSize = sizeFrom(response) || this.fileSize;
          const reader = body.getReader();
          try {
            while (!signal.aborted) {
              while (this.pending.length > PAUSE_ABOVE && !signal.aborted) await this.roomForSamples();
              if (signal.aborted) break;
              const { done, value } = await reader.read();
              if (done || signal.aborted) break;
              appendAt(this.file, value, position);
              position += value.byteLength;
            }
          } finally {
            void reader.cancel().catch(() => {});
          }
        }
      }
      if (signal.aborted) return;
      this.file.flush();
      this.eof = true;
      this.kick();
    } catch (error) {
      if (signal.aborted) return;
      this.fail(error instanceof Error ? error : couldNotRead(this.url, errorText(error)));
    }
  }

  private roomForSamples(): Promise<void> {
    return new Promise<void>((resolve) => {
      this.wakeReader = resolve;
    });
  }
}
