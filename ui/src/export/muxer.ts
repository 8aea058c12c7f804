// The muxer with the sink: samples into MP4, built whole in memory and written at the end, or
// (past the memory limit) fragmented and streamed to the sink while it is made. A streamed file
// that fails or is cancelled midway is aborted, which removes what was written.
import { ArrayBufferTarget, Muxer, StreamTarget } from "mp4-muxer";
import { AUDIO_CHANNELS, AUDIO_RATE, type AudioCodecChoice } from "./audio";
import { PieceStream, slices } from "./pieces";
import type { ExportPlatform } from "./platform";

export type ExportMuxer = Muxer<ArrayBufferTarget | StreamTarget>;

export function chunkBytes(chunk: EncodedVideoChunk | EncodedAudioChunk): Uint8Array {
  const data = new Uint8Array(chunk.byteLength);
  chunk.copyTo(data);
  return data;
}

export class MuxSink {
  readonly muxer: ExportMuxer;
  private readonly target: ArrayBufferTarget | null;
  private readonly stream: PieceStream | null;
  private readonly sending: Promise<void> | null = null;

  constructor(
    private readonly P: ExportPlatform,
    private readonly path: string,
    width: number,
    height: number,
    audio: AudioCodecChoice | null,
    streamed: boolean,
  ) {
    const stream = streamed ? new PieceStream() : null;
    this.stream = stream;
    this.target = stream ? null : new ArrayBufferTarget();
    this.muxer = new Muxer<ArrayBufferTarget | StreamTarget>({
      target: stream ? new StreamTarget({ onData: (data, position) => stream.write(data, position) }) : this.target!,
      video: { codec: "avc", width, height },
      audio: audio ? { codec: audio.mux, sampleRate: AUDIO_RATE, numberOfChannels: AUDIO_CHANNELS } : undefined,
      fastStart: stream ? "fragmented" : "in-memory",
      firstTimestampBehavior: "offset",
    });
    // The streamed file is opened now and takes pieces as the muxer makes them.
    if (stream) {
      this.sending = P.exportPieces(P.sink, path, stream.pieces());
      this.sending.catch((error: unknown) => stream.fail(error));
    }
  }

  get streamed(): boolean {
    return this.stream !== null;
  }

  /** Waits while the sink is behind (a streamed file only). */
  async room(): Promise<void> {
    if (this.stream) await this.stream.room();
  }

  /** The muxed file to the sink; answers its size in bytes. */
  async write(): Promise<number> {
    if (this.stream && this.sending) {
      this.stream.end();
      await this.sending;
      return this.stream.written;
    }
    const buffer = this.target!.buffer;
    await this.P.exportPieces(this.P.sink, this.path, slices(buffer));
    return buffer.byteLength;
  }

  /** The run failed: a streamed file is aborted (and removed) before the error goes on. */
  async fail(error: unknown): Promise<never> {
    if (this.stream && this.sending) {
      this.stream.fail(error);
      await this.sending.catch(() => {});
      this.P.warn(`[export] stopped after part of the file was written; the part is removed from ${this.path}`);
    }
    throw error;
  }
}
