import type { AudioBufferLike } from "./buffers";

const READS_PER_BIN = 64;

/**
 * The timeline's waveform of a layer: for each of `bins` slices of the output, the largest
 * absolute value of channel 0 over the source span it shows, read sparsely.
 */
export function waveformPeaks(
  buffer: AudioBufferLike,
  startVideoSec: number,
  outToSrc: (outSec: number) => number,
  outDuration: number,
  bins = 800,
): number[] {
  const width = outDuration / bins;
  const rate = buffer.sampleRate;
  const data = buffer.getChannelData(0);
  const peaks: number[] = [];
  for (let p = 0; p < bins; p++) {
    const b = outToSrc(p * width) - startVideoSec;
    const from = Math.max(0, Math.floor(b * rate));
    const to = Math.min(buffer.length, Math.ceil((b + width) * rate));
    let peak = 0;
    if (to > from) {
      const step = Math.max(1, Math.floor((to - from) / READS_PER_BIN));
      for (let i = from; i < to; i += step) peak = Math.max(peak, Math.abs(data[i]));
    }
    peaks.push(peak);
  }
  return peaks;
}
