import { siteBaseUrl } from "../model/site";
import { OWN_VERSION, isNewerVersion } from "./version";

// The release check: the site tells which release is current; the answer is kept for a day in
// local storage, and a newer release lights the update button.

export const RELEASE_KEY = "pelko.update.check";
export const RELEASE_MAX_AGE_MS = 24 * 60 * 60 * 1000;
export const RELEASE_TIMEOUT_MS = 8000;

export interface ReleaseRecord {
  at: number;
  version: string;
  url: string;
  notes: string;
}

export interface KnownRelease {
  version: string;
  url: string;
  notes: string;
}

export interface ReleaseEnv {
  fetch: typeof fetch;
  storage: () => Pick<Storage, "getItem" | "setItem"> | null;
  now: () => number;
  baseUrl: string;
}

let known: KnownRelease | null = null;
const listeners = new Set<(release: KnownRelease | null) => void>();

export function knownRelease(): KnownRelease | null {
  return known;
}

/** Called whenever the known release's version changes. */
export function onKnownRelease(listener: (release: KnownRelease | null) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function applyRecord(record: { version: string; url: string; notes: string }): void {
  const next = isNewerVersion(record.version, OWN_VERSION)
    ? { version: record.version, url: record.url, notes: record.notes }
    : null;
  const changed = (next?.version ?? null) !== (known?.version ?? null);
  known = next;
  if (changed) for (const listener of [...listeners]) listener(known);
}

// A field the site sent as anything but a text counts as absent.
const text = (value: unknown) => (typeof value === "string" ? value : "");

function storedRecord(env: ReleaseEnv): ReleaseRecord | null {
  try {
    const parsed: unknown = JSON.parse(env.storage()?.getItem(RELEASE_KEY) ?? "null");
    if (!parsed || typeof parsed !== "object") return null;
    const record = parsed as Record<string, unknown>;
    if (typeof record.at !== "number" || !Number.isFinite(record.at)) return null;
    return { at: record.at, version: text(record.version), url: text(record.url), notes: text(record.notes) };
  } catch {
    return null;
  }
}

function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export const pageReleaseEnv = (): ReleaseEnv => ({
  fetch: (...args) => globalThis.fetch(...args),
  storage: pageStorage,
  now: () => Date.now(),
  baseUrl: siteBaseUrl,
});

/** Applies the stored answer and asks the site again when it is a day old; never fails. */
export async function checkRelease(env: ReleaseEnv = pageReleaseEnv()): Promise<void> {
  try {
    const stored = storedRecord(env);
    if (stored) {
      applyRecord(stored);
      // A time ahead of the clock (a clock set back, a copied profile) is no proof of freshness.
      const age = env.now() - stored.at;
      if (age >= 0 && age < RELEASE_MAX_AGE_MS) return;
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), RELEASE_TIMEOUT_MS);
    let body: unknown;
    try {
      const response = await env.fetch(`${env.baseUrl}/api/release`, {
        headers: { Accept: "application/json" },
        cache: "no-store",
        signal: abort.signal,
      });
      if (!response.ok) return;
      body = await response.json();
    } finally {
      clearTimeout(timer);
    }
    const release = body && typeof body === "object" ? (body as { release?: unknown }).release : undefined;
    const fields = release && typeof release === "object" ? (release as Record<string, unknown>) : {};
    const record: ReleaseRecord = {
      at: env.now(),
      version: text(fields.version),
      url: text(fields.url),
      notes: text(fields.notes),
    };
    applyRecord(record);
    env.storage()?.setItem(RELEASE_KEY, JSON.stringify(record));
  } catch {
    // the last stored answer keeps serving
  }
}

/** Forgets the known release (tests). */
export function resetKnownRelease(): void {
  known = null;
  listeners.clear();
}
