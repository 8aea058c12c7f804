import type { RecordingEntry } from "../bridge/types";

// Texts of the library: durations, dates and sizes. Dates are in the user's locale and time zone;
// the formatters are made once, since a thousand tiles each format a date or two per render.

let shortDate: Intl.DateTimeFormat | null = null;
let clock: Intl.DateTimeFormat | null = null;

function shortDateFormat(): Intl.DateTimeFormat {
  shortDate ??= new Intl.DateTimeFormat(undefined, {
    month: "short",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
  });
  return shortDate;
}

function clockFormat(): Intl.DateTimeFormat {
  clock ??= new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });
  return clock;
}

/** Drops the cached formatters, so that a changed locale or zone is read again (tests). */
export function resetDateFormats(): void {
  shortDate = null;
  clock = null;
}

const two = (n: number) => String(n).padStart(2, "0");

export function formatDuration(ms: number): string {
  const t = Math.round(ms / 1000);
  const h = Math.floor(t / 3600);
  const m = Math.floor((t % 3600) / 60);
  const s = t % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${Math.floor(t / 60)}:${two(s)}`;
}

export function formatShortDate(ms: number): string {
  return shortDateFormat().format(ms);
}

function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

export function formatRelativeDate(ms: number, nowMs: number = Date.now()): string {
  const when = new Date(ms);
  const today = new Date(nowMs);
  // Calendar days, not 24-hour spans: a day may have 23 or 25 hours.
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1, 12);
  if (sameDay(when, today)) return `Today, ${clockFormat().format(ms)}`;
  if (sameDay(when, yesterday)) return `Yesterday, ${clockFormat().format(ms)}`;
  return formatShortDate(ms);
}

const KiB = 1024;
const MiB = 1024 * KiB;
const GiB = 1024 * MiB;

export function formatSize(bytes: number | null | undefined): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes) || bytes === 0) return "";
  if (bytes < MiB) return `${Math.max(1, Math.round(bytes / KiB))} KB`;
  if (bytes < GiB) return `${(bytes / MiB).toFixed(bytes < 100 * MiB ? 1 : 0)} MB`;
  return `${(bytes / GiB).toFixed(2)} GB`;
}

export function displayName(entry: Pick<RecordingEntry, "name" | "startedAtMs">): string {
  const name = typeof entry.name === "string" ? entry.name.trim() : "";
  return name || `Recording · ${formatShortDate(entry.startedAtMs)}`;
}
