// The video encoder stage: each composed picture as a VideoFrame into H.264, its Annex B output
// turned into MP4 samples for the muxer; the encoder's queue (and a streamed sink) hold the
// frame loop back so memory stays bounded.
import { annexBToAvc, avcDecoderConfig } from "./avc";
import type { EncoderCandidate } from "./candidates";
import { chunkBytes, type MuxSink } from "./muxer";
import type { ExportPlatform, VideoEncoderLike } from "./platform";
import type { ExportScope } from "./scope";
import type { PhaseSeconds } from "./timing";

const QUEUE_POLL_MS = 8;

/**
 * Waits while the encoder holds more than `limit` frames: on its "dequeue" event where it is an
 * event target, else (older engines have no such event) every 8 ms.
 */
export async function waitForEncoderQueue(
  encoder: VideoEncoderLike,
  limit: number,
  sleep: (ms: number) => Promise<void>,
): Promise<void> {
  while (encoder.encodeQueueSize > limit && encoder.state === "configured") {
    if (typeof encoder.addEventListener !== "function") {
      await sleep(QUEUE_POLL_MS);
      continue;
    }
    let onDequeue: () => void = () => {};
    const dequeued = new Promise<void>((resolve) => (onDequeue = resolve));
    encoder.addEventListener("dequeue", onDequeue);
    await Promise.race([dequeued, sleep(QUEUE_POLL_MS)]);
    encoder.removeEventListener?.("dequeue", onDequeue);
  }
}

export class VideoStage {
  /** Frames given to the encoder. */
  frames = 0;
  private returned = 0;
  private described = false;
  private error: unknown = null;
  private readonly encoder: VideoEncoderLike;
  private readonly frameUs: number;
  private readonly queueLimit: number;

  constructor(
    private readonly P: ExportPlatform,
    scope: ExportScope,
    candidate: EncoderCandidate,
    private readonly size: { width: number; height: number; fps: number },
    private readonly sink: MuxSink,
    private readonly profile: PhaseSeconds,
  ) {
    this.frameUs = 1_000_000 / size.fps;
    this.queueLimit = candidate.hardware ? 12 : 8;
    const encoder = new P.VideoEncoder!({
      output: (chunk, meta) => this.mux(chunk, meta),
      error: (error) => (this.error ??= error),
    });
    this.encoder = encoder;
    scope.hold(() => {
      if (encoder.state !== "closed") encoder.close();
    });
    encoder.configure(candidate.config);
  }

  /** The first error the encoder or the muxer met, or null. */
  get failure(): unknown {
    return this.error;
  }

  get queued(): number {
    return this.encoder.encodeQueueSize;
  }

  /** The picture as the next frame; returns once the encoder and the sink have room again. */
  async encode(shown: CanvasImageSource): Promise<void> {
    const index = this.frames;
    let t0 = this.P.now();
    const frame = new this.P.VideoFrame(shown, {
      timestamp: Math.round(index * this.frameUs),
      duration: Math.round(this.frameUs),
    });
    try {
      this.encoder.encode(frame, { keyFrame: index % (2 * this.size.fps) === 0 });
    } finally {
      frame.close();
    }
    this.profile.capture += (this.P.now() - t0) / 1000;

    t0 = this.P.now();
    await waitForEncoderQueue(this.encoder, this.queueLimit, this.P.sleep);
    await this.sink.room();
    this.profile.encoder += (this.P.now() - t0) / 1000;
    this.frames++;
  }

  /** Flushes and closes the encoder; fails if it erred or lost frames. */
  async finish(): Promise<void> {
    await this.encoder.flush();
    this.encoder.close();
    if (this.error !== null) throw this.error;
    if (this.returned !== this.frames) throw new Error(`video encoder returned ${this.returned} of ${this.frames} frames`);
  }

  private mux(chunk: EncodedVideoChunk, meta: EncodedVideoChunkMetadata | undefined): void {
    this.returned++;
    try {
      const { width, height } = this.size;
      const sample = annexBToAvc(chunkBytes(chunk));
      let sampleMeta: EncodedVideoChunkMetadata | undefined;
      if (!this.described) {
        const description = avcDecoderConfig(sample.sps, sample.pps);
        const codec = `avc1.${[...description.subarray(1, 4)].map((b) => b.toString(16).padStart(2, "0")).join("")}`;
        sampleMeta = { decoderConfig: { ...meta?.decoderConfig, codec, codedWidth: width, codedHeight: height, description } };
        this.described = true;
      }
      this.sink.muxer.addVideoChunkRaw(sample.data, chunk.type, chunk.timestamp, chunk.duration ?? this.frameUs, sampleMeta);
    } catch (error) {
      this.error ??= error;
    }
  }
}
