import { invoke, onServerMessage } from "./ipc";

// The program's self-update: a check of the update endpoint, then the signed package downloaded
// and installed by the program. A download's progress comes back on the asking window's socket
// only, as messages named UPDATER_PROGRESS_EVENT carrying the `progressId` the call sent, so a
// download given up on cannot feed the next one.

export const UPDATER_PROGRESS_EVENT = "updater://download-progress";

/** Without a byte for this long, a download counts as failed. */
export const DOWNLOAD_STALL_MS = 30_000;
export const DOWNLOAD_STALLED = "the download stopped: no data for 30 s";
// The program's own check ends at its time-out; this margin covers a program that never answers.
const CHECK_MARGIN_MS = 5_000;
export const CHECK_TIMED_OUT = "the update check did not answer";

export interface Update {
  version: string;
  date: string;
  notes: string;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface CheckOptions {
  /** Milliseconds the program gives the endpoint. */
  timeout?: number;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : null);

function readUpdate(value: unknown): Update | null {
  if (!value || typeof value !== "object") return null;
  const record = value as Record<string, unknown>;
  return { version: text(record.version), date: text(record.date), notes: text(record.notes) };
}

let nextProgressId = 1;

// The progress message's payload as the page uses it; another call's or anything else is dropped.
function readEvent(payload: unknown, progressId: number): DownloadEvent | null {
  if (!payload || typeof payload !== "object") return null;
  const { id, event, data } = payload as { id?: unknown; event?: unknown; data?: Record<string, unknown> };
  if (id !== progressId) return null;
  if (event === "Started") return { event, data: { contentLength: count(data?.contentLength) } };
  if (event === "Progress") return { event, data: { chunkLength: count(data?.chunkLength) ?? 0 } };
  if (event === "Finished") return { event };
  return null;
}

function withDeadline<T>(call: Promise<T>, ms: number, reason: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(reason), ms);
    call.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}

/** The newer release the update endpoint offers, or null when there is none. */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const timeout = options.timeout;
  const call = invoke<unknown>("updater:check", timeout === undefined ? {} : { timeout });
  const answer = timeout === undefined ? await call : await withDeadline(call, timeout + CHECK_MARGIN_MS, CHECK_TIMED_OUT);
  return readUpdate(answer);
}

// A call whose progress arrives as messages while it runs; it fails when the bytes stop coming.
function withProgress(command: string, onEvent: (event: DownloadEvent) => void, stallMs: number): Promise<void> {
  const progressId = nextProgressId++;
  return new Promise<void>((resolve, reject) => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    let done = false;
    const end = (result: () => void) => {
      if (done) return;
      done = true;
      if (timer) clearTimeout(timer);
      stopHearing();
      result();
    };
    const watch = () => {
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => end(() => reject(DOWNLOAD_STALLED)), stallMs);
    };
    const stopHearing = onServerMessage((message) => {
      if (done || message.event !== UPDATER_PROGRESS_EVENT) return;
      const event = readEvent(message.payload, progressId);
      if (!event) return;
      if (event.event !== "Finished") watch();
      onEvent(event);
    });
    watch();
    invoke(command, { progressId }).then(
      () => end(resolve),
      (error) => end(() => reject(error)),
    );
  });
}

export interface DownloadOptions {
  stallMs?: number;
}

const ignore = () => undefined;

/** Downloads and verifies the package of the last checked update; the program keeps it. */
export const download = (onEvent: (event: DownloadEvent) => void = ignore, options: DownloadOptions = {}) =>
  withProgress("updater:download", onEvent, options.stallMs ?? DOWNLOAD_STALL_MS);

/** Installs the downloaded package; the program then closes and starts the new version. */
export async function install(): Promise<void> {
  await invoke("updater:install");
}

export const downloadAndInstall = (onEvent: (event: DownloadEvent) => void = ignore, options: DownloadOptions = {}) =>
  withProgress("updater:download_and_install", onEvent, options.stallMs ?? DOWNLOAD_STALL_MS);
