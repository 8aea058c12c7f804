// The sound track: the mix encoded block by block, straight into the muxer, before any frame.
import { AUDIO_BITS_PER_SEC, AUDIO_CHANNELS, AUDIO_RATE, type AudioCodecChoice } from "./audio";
import { chunkBytes, type ExportMuxer } from "./muxer";
import type { AudioEncoderLike, ExportPlatform } from "./platform";

export async function encodeAudio(
  P: ExportPlatform,
  mix: AudioBuffer,
  codec: AudioCodecChoice,
  muxer: ExportMuxer,
): Promise<void> {
  let failure: unknown = null;
  // An encoder pads its last packet and may flush one more past the end (the older engine's
  // packets are 60 ms): the track ends where the mix does, so the sound is as long as the video.
  const endUs = Math.round((mix.length / AUDIO_RATE) * 1_000_000);
  const encoder: AudioEncoderLike = new P.AudioEncoder!({
    output: (chunk, meta) => {
      if (chunk.timestamp >= endUs) return;
      const duration = Math.min(chunk.duration ?? 0, endUs - chunk.timestamp);
      muxer.addAudioChunkRaw(chunkBytes(chunk), chunk.type, chunk.timestamp, duration, meta);
    },
    error: (error) => (failure ??= error),
  });
  try {
    encoder.configure({
      codec: codec.codec,
      sampleRate: AUDIO_RATE,
      numberOfChannels: AUDIO_CHANNELS,
      bitrate: AUDIO_BITS_PER_SEC,
    });
    const left = mix.getChannelData(0);
    const right = mix.numberOfChannels > 1 ? mix.getChannelData(1) : left;
    const BLOCK = 4800;
    for (let offset = 0; offset < mix.length && failure === null; offset += BLOCK) {
      const n = Math.min(BLOCK, mix.length - offset);
      const planar = new Float32Array(2 * n);
      planar.set(left.subarray(offset, offset + n), 0);
      planar.set(right.subarray(offset, offset + n), n);
      const data = new P.AudioData({
        format: "f32-planar",
        sampleRate: AUDIO_RATE,
        numberOfFrames: n,
        numberOfChannels: AUDIO_CHANNELS,
        timestamp: Math.round((offset / AUDIO_RATE) * 1_000_000),
        data: planar,
      });
      encoder.encode(data);
      data.close();
    }
    if (failure === null) await encoder.flush();
  } finally {
    if (encoder.state !== "closed") encoder.close();
  }
  if (failure !== null) throw failure;
}
