// How an animated GIF's frames map to time, kept apart from decoding so it can be checked alone.

/** At most this many frames of one GIF are kept. */
export const GIF_MAX_FRAMES = 240;

/** A frame's hold in milliseconds: 100 ms when the file gives none, never under 20 ms. */
export function gifFrameMs(durationMicros: number | null | undefined): number {
  return Math.max(20, (durationMicros ?? 100_000) / 1000);
}

/** Cumulative end times (ms) of frames held for the given milliseconds. */
export function gifEnds(durationsMs: readonly number[]): number[] {
  let sum = 0;
  return durationsMs.map((d) => (sum += d));
}

/** The index of the frame shown at t seconds, looping; negative times wrap round. */
export function gifFrameAt(ends: readonly number[], t: number): number {
  const period = ends[ends.length - 1];
  const u = (((t * 1000) % period) + period) % period;
  const i = ends.findIndex((end) => end > u);
  return i < 0 ? ends.length - 1 : i;
}

/** The common scale that keeps n frames of w × h within the pixel budget (1 when they fit). */
export function gifScale(width: number, height: number, frames: number, budgetPixels: number): number {
  const pixels = width * height * frames;
  return pixels > budgetPixels ? Math.sqrt(budgetPixels / pixels) : 1;
}
