// Audio maths works on channel arrays through this small shape, so it runs without Web Audio; the
// page makes real AudioBuffers with the buffer maker below.

export interface AudioBufferLike {
  readonly numberOfChannels: number;
  readonly length: number;
  readonly sampleRate: number;
  readonly duration: number;
  getChannelData(channel: number): Float32Array;
}

export type MakeBuffer<B extends AudioBufferLike> = (channels: number, length: number, sampleRate: number) => B;

/** A Web Audio buffer (at least one frame long, as Web Audio requires). */
export const webAudioBuffer: MakeBuffer<AudioBuffer> = (channels, length, sampleRate) =>
  new OfflineAudioContext(channels, Math.max(1, length), sampleRate).createBuffer(channels, Math.max(1, length), sampleRate);
