// The plan: what each output frame shows, before anything is decoded. Frame i of the file is
// frame k of entry e: a section at its local time, or the recording at its source time.
import type { EditEntry } from "../model/editList";
import type { Section } from "../model/elements/section";
import { entryFrames, entrySpeed, exportEntries } from "./edit";

export interface PlannedFrame {
  /** Position in the file. */
  index: number;
  /** The entry of `ExportPlan.entries` it belongs to. */
  entry: number;
  /** Source time of a video frame, local time of a section. */
  t: number;
  /** Output time. */
  time: number;
  section?: Section;
}

export interface ExportPlan {
  entries: EditEntry[];
  /** Whole frames of each entry. */
  counts: number[];
  total: number;
  /** Entry e's frames, in file order. */
  framesOf(e: number): Iterable<PlannedFrame>;
}

export function exportPlan(given: readonly EditEntry[] | undefined, trimStart: number, trimEnd: number, fps: number): ExportPlan {
  const entries = exportEntries(given, trimStart, trimEnd);
  const counts = entries.map((e) => entryFrames(e, fps));
  if (counts.every((n) => n === 0)) throw new Error("The edit is shorter than one frame: there is nothing to export.");
  const firsts = counts.map((_, e) => counts.slice(0, e).reduce((a, b) => a + b, 0));
  return {
    entries,
    counts,
    total: counts.reduce((a, b) => a + b, 0),
    *framesOf(e) {
      const entry = entries[e];
      for (let k = 0; k < counts[e]; k++) {
        const index = firsts[e] + k;
        const time = index / fps;
        if (entry.kind === "insert") yield { index, entry: e, t: k / fps, time, section: entry.insert };
        else yield { index, entry: e, t: entry.start + (k / fps) * entrySpeed(entry), time };
      }
    },
  };
}
