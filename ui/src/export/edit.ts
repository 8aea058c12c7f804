// The edit as the export walks it: whole frames per entry, and whether the edit leaves the
// recording as it is.
import { entryLength, type EditEntry, type VideoEntry } from "../model/editList";
import { clampSpeed } from "../model/elements/clip";

/**
 * Frames an entry gives: its output length times fps, rounded down. The slack keeps a length
 * such as 0.7 s at 30 fps (20.999… in floating point) at its 21 frames.
 */
export function entryFrames(entry: EditEntry, fps: number): number {
  return Math.max(0, Math.floor(entryLength(entry) * fps + 1e-6));
}

export const entrySpeed = (entry: VideoEntry): number => clampSpeed(entry.speed);

/** The given entries, or the whole trimmed recording at speed 1. */
export function exportEntries(entries: readonly EditEntry[] | undefined, trimStart: number, trimEnd: number): EditEntry[] {
  if (entries && entries.length > 0) return [...entries];
  return [{ kind: "video", start: trimStart, end: trimEnd, speed: 1 }];
}

/** One clip at speed 1 covering the trimmed recording: the mix needs no re-timing. */
export function isIdentityEdit(entries: readonly EditEntry[], trimStart: number, trimEnd: number): boolean {
  if (entries.length !== 1) return false;
  const e = entries[0];
  return e.kind === "video" && Math.abs(entrySpeed(e) - 1) <= 1e-6 && e.start <= trimStart + 0.01 && e.end >= trimEnd - 0.01;
}
