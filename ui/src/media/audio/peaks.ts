import { clampSpeed } from "../../model/elements/clip";
import { entryLength, type EditTimeline } from "../../model/editList";
import type { AudioBufferLike } from "./buffers";

const READS_PER_BIN = 64;

/**
 * The timeline's waveform of a layer over the output span [outStart, outEnd] its lane's bar
 * covers: for each of `bins` slices of that span, the largest absolute value of channel 0 over
 * the source it plays, read sparsely. A slice shows what the edit plays there: the source of each
 * clip it overlaps at that clip's speed, and silence for a section.
 */
export function waveformPeaks(
  buffer: AudioBufferLike,
  startVideoSec: number,
  edit: Pick<EditTimeline, "entries" | "starts">,
  outStart: number,
  outEnd: number,
  bins = 800,
): number[] {
  const width = (outEnd - outStart) / bins;
  const rate = buffer.sampleRate;
  const data = buffer.getChannelData(0);
  const peakOver = (fromSec: number, toSec: number) => {
    const from = Math.max(0, Math.floor((fromSec - startVideoSec) * rate));
    const to = Math.min(buffer.length, Math.ceil((toSec - startVideoSec) * rate));
    let peak = 0;
    if (to > from) {
      const step = Math.max(1, Math.floor((to - from) / READS_PER_BIN));
      for (let i = from; i < to; i += step) peak = Math.max(peak, Math.abs(data[i]));
    }
    return peak;
  };
  const { entries, starts } = edit;
  const peaks: number[] = [];
  // Slices advance through the output in order, so the first entry a slice can touch only moves on.
  let first = 0;
  for (let p = 0; p < bins; p++) {
    const a = outStart + p * width;
    const b = a + width;
    while (first < entries.length && starts[first] + entryLength(entries[first]) <= a) first++;
    let peak = 0;
    for (let i = first; i < entries.length && starts[i] < b; i++) {
      const e = entries[i];
      if (e.kind !== "video") continue;
      const speed = clampSpeed(e.speed);
      const lo = Math.max(a, starts[i]) - starts[i];
      const hi = Math.min(b, starts[i] + entryLength(e)) - starts[i];
      if (hi > lo) peak = Math.max(peak, peakOver(e.start + lo * speed, e.start + hi * speed));
    }
    peaks.push(peak);
  }
  return peaks;
}
