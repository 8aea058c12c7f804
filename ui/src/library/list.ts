import type { RecordingEntry } from "../bridge/types";
import { displayName, formatShortDate } from "./format";

export type LibrarySort = "newest" | "oldest" | "longest" | "name";

let collator: Intl.Collator | null = null;

/** The entries the search keeps, in the chosen order; the list itself is left as it was. */
export function visibleRecordings(entries: readonly RecordingEntry[], search: string, sort: string): RecordingEntry[] {
  const needle = search.trim().toLowerCase();
  // Each name and date is made once per entry, not once per comparison.
  const rows = entries.map((entry) => ({ entry, name: displayName(entry) }));
  const kept = needle
    ? rows.filter(
        ({ entry, name }) =>
          name.toLowerCase().includes(needle) || formatShortDate(entry.startedAtMs).toLowerCase().includes(needle),
      )
    : rows;
  const order: Record<string, (a: (typeof rows)[number], b: (typeof rows)[number]) => number> = {
    oldest: (a, b) => a.entry.startedAtMs - b.entry.startedAtMs,
    longest: (a, b) => b.entry.durationMs - a.entry.durationMs,
    name: (a, b) => (collator ??= new Intl.Collator()).compare(a.name, b.name),
  };
  const compare = order[sort] ?? ((a, b) => b.entry.startedAtMs - a.entry.startedAtMs);
  return [...kept].sort(compare).map(({ entry }) => entry);
}

/** Size and length of the whole library, the filtered-out recordings included. */
export function libraryTotals(entries: readonly RecordingEntry[]): { sizeBytes: number; durationMs: number } {
  let sizeBytes = 0;
  let durationMs = 0;
  for (const entry of entries) {
    sizeBytes += Number.isFinite(entry.sizeBytes) ? entry.sizeBytes : 0;
    durationMs += Number.isFinite(entry.durationMs) ? entry.durationMs : 0;
  }
  return { sizeBytes, durationMs };
}
