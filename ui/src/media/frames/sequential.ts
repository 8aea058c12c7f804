// An MP4 (the recording, an imported clip) as packets for the decoder: mp4box.js demultiplexes
// ranged reads of the asset URL. The reader runs ahead of the decoder by a bounded number of
// samples and resumes where the parser's buffered data ends, so nothing is fetched twice.
import type { ISOFile, Sample, Track } from "mp4box";
import { DecodedFrameSource, type PacketRun, type PacketSource } from "./decoded";
import { checkBody, couldNotRead, fetchFrom, sizeFrom } from "./fetching";
import { appendAt, openVideoTrack, presentationShiftSec, type TrackBox } from "./mp4";
import { errorText, pagePlatform, type DecodePlatform } from "./types";

// Back-pressure: the reader pauses above 96 pending samples and is woken below 24.
const PAUSE_ABOVE = 96;
const RESUME_BELOW = 24;
const BATCH = 30;
const EPS = 1e-6;

class Mp4Packets implements PacketSource {
  readonly width: number;
  readonly height: number;
  readonly duration: number;
  readonly frameDur: number;
  private readonly trackId: number;
  private readonly timescale: number;
  /** Added to a sample's composition time to give its presentation time, in seconds. */
  private readonly shiftSec: number;
  private fileSize: number;
  private readonly pending: EncodedVideoChunk[] = [];
  private restartFrom = 0;
  private abort: AbortController | null = null;
  private reading: Promise<void> | null = null;
  private eof = false;
  private error: unknown = null;
  private wakeNext: (() => void) | null = null;
  private wakeReader: (() => void) | null = null;
  private generation = 0;

  constructor(
    private readonly url: string,
    private readonly platform: DecodePlatform,
    private readonly file: ISOFile,
    track: Track,
    private readonly trak: TrackBox,
    readonly config: VideoDecoderConfig,
    sizeBytes: number,
  ) {
    this.trackId = track.id;
    this.timescale = track.timescale;
    this.shiftSec = presentationShiftSec(track);
    this.duration = track.duration / track.timescale;
    this.width = track.video?.width ?? track.track_width;
    this.height = track.video?.height ?? track.track_height;
    this.frameDur = track.nb_samples > 1 ? this.duration / track.nb_samples : 1 / 30;
    this.fileSize = sizeBytes;
    file.onSamples = (_id, _user, samples) => this.onSamples(samples);
    file.onError = (_module, message) => this.fail(new Error(`mp4box: ${message}`));
    file.setExtractionOptions(track.id, null, { nbSamples: BATCH });
  }

  async from(t: number): Promise<PacketRun> {
    // The old run's waiting `next` ends as its reader stops.
    const generation = ++this.generation;
    await this.stopReader();
    this.file.stop();
    const time = Math.max(0, Math.min(t, this.duration - 0.001));
    this.pending.length = 0;
    this.eof = false;
    this.error = null;
    // The parser seeks on the media's own clock, before the edit list.
    const seek = this.file.seekTrack(time - this.shiftSec, true, this.trak);
    this.restartFrom = seek.time;
    const position = this.file.stream.getEndFilePositionAfter(seek.offset);
    this.file.start();
    const abort = new AbortController();
    this.abort = abort;
    this.reading = this.read(position, abort.signal);
    return {
      next: () => this.next(generation),
      stop: () => {
        if (generation === this.generation) void this.stopReader();
      },
    };
  }

  close(): void {
    this.generation++;
    void this.stopReader();
    this.pending.length = 0;
    try {
      this.file.stop();
    } catch {
      // The parser may already be torn down; closing must not fail.
    }
  }

  private async next(generation: number): Promise<EncodedVideoChunk | null> {
    for (;;) {
      if (generation !== this.generation) return null;
      if (this.error) throw this.error;
      const chunk = this.pending.shift();
      if (chunk) {
        if (this.pending.length < RESUME_BELOW) this.resumeReader();
        return chunk;
      }
      if (this.eof) return null;
      this.resumeReader();
      await new Promise<void>((resolve) => (this.wakeNext = resolve));
    }
  }

  private fail(error: unknown): void {
    this.error ??= error;
    this.arrived();
  }

  private arrived(): void {
    const wake = this.wakeNext;
    this.wakeNext = null;
    wake?.();
  }

  private resumeReader(): void {
    const wake = this.wakeReader;
    this.wakeReader = null;
    wake?.();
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
      this.pending.push(
        new Chunk({
          type: sample.is_sync ? "key" : "delta",
          timestamp: Math.round((cts + this.shiftSec) * 1_000_000),
          duration: Math.round(duration * 1_000_000),
          data: sample.data,
        }),
      );
      this.file.releaseUsedSamples(this.trackId, sample.number + 1);
    }
    this.arrived();
  }

  private async stopReader(): Promise<void> {
    this.abort?.abort();
    this.resumeReader();
    const running = this.reading;
    this.reading = null;
    this.abort = null;
    if (running) await running;
    this.arrived();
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
              while (this.pending.length > PAUSE_ABOVE && !signal.aborted) {
                await new Promise<void>((resolve) => (this.wakeReader = resolve));
              }
              if (signal.aborted) break;
              const { done, value } = await reader.read();
              if (done || signal.aborted) break;
              appendAt(this.file, value, position);
              position += value.byteLength;
            }
          } finally {
            // The streaming fetch is let go as soon as the run ends: a host allows only a few.
            void reader.cancel().catch(() => {});
          }
        }
      }
      if (signal.aborted) return;
      this.file.flush();
      this.eof = true;
      this.arrived();
    } catch (error) {
      if (signal.aborted) return;
      this.fail(error instanceof Error ? error : couldNotRead(this.url, errorText(error)));
    }
  }
}

/** The MP4 at url probed, with a decoder configuration ready; fails with a plain message. */
export async function openMp4(url: string, platform: DecodePlatform = pagePlatform()): Promise<DecodedFrameSource> {
  const { file, track, trak, config, sizeBytes } = await openVideoTrack(platform, url, true);
  return new DecodedFrameSource(new Mp4Packets(url, platform, file, track, trak, config, sizeBytes), platform);
}
