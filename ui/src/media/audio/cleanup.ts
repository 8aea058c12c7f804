// Microphone clean-up: a noise gate that opens ahead of speech and closes slowly, then loudness
// normalisation. The input is copied, never changed.
import { webAudioBuffer, type AudioBufferLike, type MakeBuffer } from "./buffers";

export interface CleanUpOptions {
  gate: number;
  normalize: boolean;
}

const WINDOW_SEC = 0.01;
const HOLD_BEFORE = 2;
const HOLD_AFTER = 6;

function gateChannels(channels: Float32Array[], length: number, sampleRate: number, amount: number): void {
  const size = Math.max(1, Math.round(sampleRate * WINDOW_SEC));
  const count = Math.ceil(length / size);
  const levels = new Float64Array(count);
  for (let w = 0; w < count; w++) {
    const from = w * size;
    const to = Math.min(length, from + size);
    let sum = 0;
    for (const data of channels) for (let i = from; i < to; i++) sum += data[i] * data[i];
    levels[w] = Math.sqrt(sum / ((to - from) * channels.length));
  }
  const sorted = Float64Array.from(levels).sort();
  const floor = count > 0 ? sorted[Math.floor(count * 0.2)] : 0;
  const top = count > 0 ? sorted[count - 1] : 1;
  const threshold = floor + (top - floor) * (0.02 + 0.18 * amount);

  // Fast attack, slow release.
  const envelope = new Float64Array(count);
  let level = 0;
  for (let w = 0; w < count; w++) {
    const target = levels[w] > threshold ? 1 : levels[w] > 0.6 * threshold ? 0.35 : 0;
    level += (target - level) * (target > level ? 0.6 : 0.08);
    envelope[w] = level;
  }
  // Open 60 ms ahead of speech and linger 20 ms after it.
  const gains = new Float64Array(count);
  for (let w = 0; w < count; w++) {
    let best = 0;
    for (let k = Math.max(0, w - HOLD_BEFORE); k <= Math.min(count - 1, w + HOLD_AFTER); k++) {
      best = Math.max(best, envelope[k]);
    }
    gains[w] = best;
  }
  for (const data of channels) {
    for (let i = 0; i < length; i++) {
      const w = Math.floor(i / size);
      const here = gains[w];
      const gain = w + 1 < count ? here + (gains[w + 1] - here) * ((i - w * size) / size) : here;
      data[i] *= gain;
    }
  }
}

function normalizeChannels(channels: Float32Array[]): void {
  let peak = 0;
  let sum = 0;
  let n = 0;
  for (const data of channels) {
    for (let i = 0; i < data.length; i++) {
      const v = data[i];
      peak = Math.max(peak, Math.abs(v));
      sum += v * v;
    }
    n += data.length;
  }
  const rms = n > 0 ? Math.sqrt(sum / n) : 0;
  const gain = Math.min(rms <= 1e-6 ? 1 : 0.12 / rms, peak <= 1e-6 ? 1 : 0.95 / peak, 8);
  if (Math.abs(gain - 1) <= 0.01) return;
  for (const data of channels) for (let i = 0; i < data.length; i++) data[i] *= gain;
}

/** A new buffer of the same shape with the gate (above 0.01) and normalisation applied. */
export function cleanUpAudio<B extends AudioBufferLike = AudioBuffer>(
  buffer: AudioBufferLike,
  options: CleanUpOptions,
  make: MakeBuffer<B> = webAudioBuffer as unknown as MakeBuffer<B>,
): B {
  const { numberOfChannels, length, sampleRate } = buffer;
  const channels = Array.from({ length: numberOfChannels }, (_, c) => Float32Array.from(buffer.getChannelData(c)));
  if (options.gate > 0.01) gateChannels(channels, length, sampleRate, options.gate);
  if (options.normalize) normalizeChannels(channels);
  const result = make(numberOfChannels, length, sampleRate);
  channels.forEach((data, c) => result.getChannelData(c).set(data));
  return result;
}
