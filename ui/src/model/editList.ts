// The edit: clips at their speeds with the "between" sections spliced in, and the maps between
// source time (the recording's seconds) and output time (the finished video's seconds).
import { clipOutLength } from "./clips";
import { clampSpeed, type ClipSpan } from "./elements/clip";
import type { Section } from "./elements/section";

// Section times and clip edges are compared with this slack so that a section placed exactly on
// a clip edge belongs to that edge despite rounding.
const eps = 0.000001;
/** A between section takes at least this long in the output. */
const minSectionEntrySeconds = 0.05;

export interface VideoEntry {
  kind: "video";
  start: number;
  end: number;
  speed: number;
}

export interface SectionEntry {
  kind: "insert";
  insert: Section;
}

export type EditEntry = VideoEntry | SectionEntry;

export type Located = { kind: "insert"; insert: Section; local: number } | { kind: "video"; t: number };

export interface EditTimeline {
  outDuration: number;
  entries: EditEntry[];
  /** Output start time of each entry. */
  starts: number[];
  srcToOut: (t: number) => number;
  outToSrc: (T: number) => number;
  locate: (T: number) => Located;
  insertSpan: (sectionId: string) => { start: number; end: number } | null;
}

export function entryLength(entry: EditEntry): number {
  return entry.kind === "insert" ? Math.max(minSectionEntrySeconds, entry.insert.duration) : clipOutLength(entry);
}

/** Whether a section skips the stretch of recording it stands on instead of pausing it. */
export function replacesVideo(section: Section): boolean {
  return section.mode !== "overlay" && section.replace === true;
}

/** Where the video continues after a between section, given the end t of the video. */
export function sectionResumeTime(section: Section, t: number): number {
  return replacesVideo(section) ? Math.min(t, section.at + section.duration) : section.at;
}

export function buildEditEntries(clips: readonly ClipSpan[], sections: readonly Section[]): EditEntry[] {
  const between = sections.filter((s) => s.mode !== "overlay").sort((a, b) => a.at - b.at);
  const entries: EditEntry[] = [];
  let next = 0;
  for (const clip of clips) {
    const speed = clip.speed ?? 1;
    const video = (start: number, end: number) => entries.push({ kind: "video", start, end, speed });
    let c = clip.start;
    // Sections at the clip's start, or in the gap before it, play before its first frame.
    while (next < between.length && between[next].at <= clip.start + eps) {
      const s = between[next++];
      entries.push({ kind: "insert", insert: s });
      if (replacesVideo(s)) c = Math.max(c, Math.min(clip.end, s.at + s.duration));
    }
    while (next < between.length && between[next].at < clip.end - eps) {
      const s = between[next++];
      if (s.at - c > eps) video(c, s.at);
      entries.push({ kind: "insert", insert: s });
      c = replacesVideo(s) ? Math.min(clip.end, Math.max(c, s.at + s.duration)) : Math.max(c, s.at);
    }
    if (clip.end - c > eps) video(c, clip.end);
  }
  for (; next < between.length; next++) entries.push({ kind: "insert", insert: between[next] });
  return entries;
}

export function buildEditTimeline(clips: readonly ClipSpan[], sections: readonly Section[] = []): EditTimeline {
  const entries = buildEditEntries(clips, sections);
  const lengths = entries.map(entryLength);
  const starts: number[] = [];
  let total = 0;
  for (const length of lengths) {
    starts.push(total);
    total += length;
  }
  const outDuration = Math.max(0.001, total);
  let lastVideo = -1;
  entries.forEach((e, i) => {
    if (e.kind === "video") lastVideo = i;
  });

  const srcToOut = (t: number): number => {
    for (let i = 0; i < entries.length; i++) {
      const e = entries[i];
      if (e.kind !== "video") continue;
      // Source time cut out of the edit maps to the start of the next kept piece.
      if (t < e.start) return starts[i];
      if (t < e.end || (i === lastVideo && t <= e.end)) return starts[i] + (t - e.start) / clampSpeed(e.speed);
    }
    return outDuration;
  };

  const outToSrc = (T: number): number => {
    for (let i = 0; i < entries.length; i++) {
      const e = entries[i];
      if (T <= starts[i] + lengths[i]) {
        return e.kind === "insert" ? e.insert.at : e.start + Math.max(0, T - starts[i]) * clampSpeed(e.speed);
      }
    }
    const last = entries[entries.length - 1];
    if (!last) return 0;
    return last.kind === "insert" ? last.insert.at : last.end;
  };

  const locate = (T: number): Located => {
    if (entries.length === 0) return { kind: "video", t: 0 };
    let i = entries.findIndex((_, j) => T < starts[j] + lengths[j]);
    if (i < 0) i = entries.length - 1;
    const e = entries[i];
    const local = Math.min(lengths[i], Math.max(0, T - starts[i]));
    return e.kind === "insert"
      ? { kind: "insert", insert: e.insert, local }
      : { kind: "video", t: e.start + local * clampSpeed(e.speed) };
  };

  const insertSpan = (sectionId: string) => {
    const i = entries.findIndex((e) => e.kind === "insert" && e.insert.id === sectionId);
    return i < 0 ? null : { start: starts[i], end: starts[i] + lengths[i] };
  };

  return { outDuration, entries, starts, srcToOut, outToSrc, locate, insertSpan };
}
