// Clips: spans of the recording, each played at its own speed.
import { isFiniteNumber, numberOr } from "../guards";
import { storedElement } from "./stored";

export const minSpeed = 0.2;
export const maxSpeed = 8;

/** A span of source seconds; `speed` 1 is real time (1 when missing). */
export interface ClipSpan {
  start: number;
  end: number;
  speed?: number;
}

export interface Clip extends ClipSpan {
  id: string;
  speed: number;
}

/** Shorter clips are dropped when read. */
export const minStoredClipSeconds = 0.01;

export function clampSpeed(s: unknown): number {
  if (!isFiniteNumber(s) || s <= 0) return 1;
  return Math.min(maxSpeed, Math.max(minSpeed, s));
}

export function normalizeClip(v: unknown): Clip | null {
  const c = storedElement(v);
  if (!c) return null;
  const start = numberOr(c.start, 0);
  const end = numberOr(c.end, 0);
  if (end - start <= minStoredClipSeconds) return null;
  return { id: c.id, start, end, speed: clampSpeed(c.speed) };
}
