// Operations on the clip list. They return new lists and never change their input; newly made
// clips take their ids from the caller's source.
import { clampSpeed, type Clip, type ClipSpan } from "./elements/clip";
import type { IdSource } from "./ids";

/** A cut closer than this to a clip's edge would leave a sliver; it is refused. */
const splitMargin = 0.2;
/** Clips this short or shorter are dropped by trimming and pause removal. */
const minClipSeconds = 0.05;
/** Tolerance of the "is this time in a clip" tests. */
const timeTolerance = 0.001;

export interface TrimmedClip {
  start: number;
  end: number;
  speed: number;
}

export const playbackSpeeds: readonly { value: number; label: string }[] = [
  { value: 0.25, label: "0.25×" },
  { value: 0.5, label: "0.5×" },
  { value: 0.75, label: "0.75×" },
  { value: 1, label: "1×" },
  { value: 1.5, label: "1.5×" },
  { value: 2, label: "2×" },
  { value: 4, label: "4×" },
];

export function wholeClip(duration: number, newId: IdSource): Clip[] {
  return [{ id: newId(), start: 0, end: duration, speed: 1 }];
}

export function splitClipAt(clips: readonly Clip[], t: number, newId: IdSource): Clip[] {
  const i = clips.findIndex((c) => c.start + splitMargin < t && t < c.end - splitMargin);
  if (i < 0) return clips.slice();
  const c = clips[i];
  return [
    ...clips.slice(0, i),
    { id: newId(), start: c.start, end: t, speed: c.speed },
    { id: newId(), start: t, end: c.end, speed: c.speed },
    ...clips.slice(i + 1),
  ];
}

/** The studio keeps at least one clip, so the last one cannot be removed. */
export function removeClip(clips: readonly Clip[], id: string): Clip[] {
  if (clips.length <= 1) return clips.slice();
  return clips.filter((c) => c.id !== id);
}

export function trimClips(clips: readonly ClipSpan[], low: number, high: number): TrimmedClip[] {
  return clips
    .map((c) => ({
      start: Math.max(c.start, low),
      end: Math.min(c.end, high),
      speed: clampSpeed(c.speed),
    }))
    .filter((c) => c.end - c.start > minClipSeconds)
    .sort((a, b) => a.start - b.start);
}

function holds(c: ClipSpan, t: number): boolean {
  return c.start - timeTolerance <= t && t <= c.end + timeTolerance;
}

export function speedAt(clips: readonly ClipSpan[], t: number): number {
  const c = clips.find((clip) => holds(clip, t));
  return c ? clampSpeed(c.speed) : 1;
}

export function isInClips(clips: readonly ClipSpan[], t: number): boolean {
  return clips.some((c) => holds(c, t));
}

/** Where playback goes on from t in clips sorted by start; null past the last clip. */
export function nextPlayableTime(clips: readonly ClipSpan[], t: number): number | null {
  for (const c of clips) {
    if (t < c.start) return c.start;
    if (t <= c.end) return t;
  }
  return null;
}

export function clipOutLength(clip: ClipSpan): number {
  return (clip.end - clip.start) / clampSpeed(clip.speed);
}

/**
 * The first clips of a recording, leaving out its paused spans. Pauses are milliseconds on the
 * recording's clock; the video's own time starts at the first frame, firstFrameOffsetMs later.
 */
export function clipsFromPauses(
  duration: number,
  pauses: readonly (readonly number[])[],
  firstFrameOffsetMs: number,
  newId: IdSource,
): Clip[] {
  const spans = pauses
    .map((p) => ({ start: (p[0] - firstFrameOffsetMs) / 1000, end: (p[1] - firstFrameOffsetMs) / 1000 }))
    .filter((s) => s.end > 0 && s.end - s.start > minClipSeconds)
    .sort((a, b) => a.start - b.start);
  if (spans.length === 0) return wholeClip(duration, newId);
  const clamp = (x: number) => Math.min(duration, Math.max(0, x));
  const clips: Clip[] = [];
  let kept = 0;
  for (const span of spans) {
    const start = clamp(span.start);
    if (start - kept > minClipSeconds) clips.push({ id: newId(), start: kept, end: start, speed: 1 });
    kept = Math.max(kept, clamp(span.end));
  }
  if (duration - kept > minClipSeconds) clips.push({ id: newId(), start: kept, end: duration, speed: 1 });
  return clips.length > 0 ? clips : wholeClip(duration, newId);
}

/** Output time T moved by n frames on the frame grid, kept half a frame short of the end. */
export function stepFrame(T: number, n: number, rate: number, outDuration: number): number {
  const fps = Math.max(1, Math.round(rate));
  const frame = 1 / fps;
  const current = Math.round(Math.max(0, T) * fps);
  const latest = Math.max(0, outDuration - 0.5 * frame);
  return Math.min(Math.max(0, (current + n) / fps), latest);
}
