// Value guards for reading stored documents leniently: each gives the stored value when it
// has the expected shape and the fallback otherwise, and never throws.
import { fontKeys, type FontKey } from "./fonts";

export type JsonRecord = Record<string, unknown>;

/**
 * A field the document keeps as the file stored it: any JSON value, or missing. Whatever draws
 * or edits with it checks it there (the kit's colour controls show "#ffffff" for a non-colour).
 */
export type StoredValue = unknown;

/** A plain JSON object: not null and not a list. */
export function isRecord(v: unknown): v is JsonRecord {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** The record itself, or an empty one for anything that is not an object. */
export function asRecord(v: unknown): JsonRecord {
  return isRecord(v) ? v : {};
}

export function isFiniteNumber(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

export function numberOr(v: unknown, d: number): number {
  return isFiniteNumber(v) ? v : d;
}

export function stringOr(v: unknown, d: string): string {
  return typeof v === "string" ? v : d;
}

export function boolOr(v: unknown, d: boolean): boolean {
  return typeof v === "boolean" ? v : d;
}

export function stringList(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
}

export function fontKeyOr(v: unknown, d: FontKey): FontKey {
  return oneOf(v, fontKeys, d);
}

/** One of the allowed texts (exact match), else the fallback. */
export function oneOf<T extends string>(v: unknown, allowed: readonly T[], d: T): T {
  return typeof v === "string" && (allowed as readonly string[]).includes(v) ? (v as T) : d;
}

/** Whether a stored value is there at all: neither missing nor null. */
export function isPresent(v: unknown): boolean {
  return v !== undefined && v !== null;
}

/** The stored value unless it is missing or null. */
export function presentOr(v: unknown, d: unknown): unknown {
  return isPresent(v) ? v : d;
}

/** A finite number of at least min (or above min when exclusive), else the fallback. */
export function boundedOr(v: unknown, d: number, min: number, exclusive = false): number {
  const n = numberOr(v, Number.NaN);
  return n > min || (!exclusive && n === min) ? n : d;
}

/**
 * The keys of a stored object that are safe to copy by assignment. "__proto__" is left out:
 * assigning it would replace the target's prototype instead of adding a key.
 */
export function storedKeys(v: JsonRecord): string[] {
  return Object.keys(v).filter((k) => k !== "__proto__");
}

/** Defaults with the stored object's own keys laid over them (unknown keys kept). */
export function layOver<T extends object>(defaults: T, stored: unknown): T & JsonRecord {
  const out = { ...defaults } as JsonRecord;
  if (isRecord(stored)) {
    for (const k of storedKeys(stored)) out[k] = stored[k];
  }
  return out as T & JsonRecord;
}

/** Each element of a stored list through its normaliser, rejected ones dropped; not a list: empty. */
export function normalizeList<T>(v: unknown, normalize: (x: unknown) => T | null): T[] {
  if (!Array.isArray(v)) return [];
  const out: T[] = [];
  for (const x of v) {
    const n = normalize(x);
    if (n !== null) out.push(n);
  }
  return out;
}
