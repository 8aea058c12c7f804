// The editor's loads as the export engine waits for them: every call of the editor's outside
// world that is still under way, each media element until its metadata is in, and each timer
// until it has run. The session is settled when none is left and its state says it has loaded.
import type { EditorDeps, EditorMedia } from "../editor/deps";

export class PendingWork {
  private count = 0;

  get pending(): number {
    return this.count;
  }

  /** Counts `work` until it settles. */
  track<T>(work: Promise<T>): Promise<T> {
    this.count++;
    return work.finally(() => this.count--);
  }

  /** Counts from now until `done` is called; later calls do nothing. */
  hold(): () => void {
    this.count++;
    let held = true;
    return () => {
      if (!held) return;
      held = false;
      this.count--;
    };
  }
}

/** `base` with its loads counted by `work`, the project read from `projectText` and nothing ever written. */
export function settlingDeps(base: EditorDeps, projectText: string, work: PendingWork): EditorDeps {
  const counted =
    <A extends unknown[], R>(call: (...args: A) => Promise<R>) =>
    (...args: A) =>
      work.track(call(...args));
  const timers = new Map<unknown, () => void>();
  const setTimer = (set: (run: () => void, ms: number) => unknown, run: () => void, ms: number): unknown => {
    const done = work.hold();
    const handle = set(() => {
      timers.delete(handle);
      try {
        run();
      } finally {
        done();
      }
    }, ms);
    timers.set(handle, done);
    return handle;
  };
  const clearTimer = (clear: (handle: unknown) => void, handle: unknown) => {
    clear(handle);
    timers.get(handle)?.();
    timers.delete(handle);
  };
  return {
    ...base,
    readMouseData: counted(base.readMouseData),
    readProjectText: async () => projectText,
    // The studio owns the project: the engine only reads it.
    writeRecordingText: async () => {},
    readImageDataUrl: counted(base.readImageDataUrl),
    loadPicture: counted(base.loadPicture),
    loadSticker: counted(base.loadSticker),
    loadAudioLayer: counted(base.loadAudioLayer),
    loadWebcamTiming: counted(base.loadWebcamTiming),
    mediaDuration: counted(base.mediaDuration),
    createVideo(): EditorMedia {
      const element = base.createVideo();
      const done = work.hold();
      element.addEventListener("loadedmetadata", done);
      element.addEventListener("error", done);
      return element;
    },
    setTimeout: (run, ms) => setTimer(base.setTimeout, run, ms),
    clearTimeout: (handle) => clearTimer(base.clearTimeout, handle),
    cleanupPlatform: {
      ...base.cleanupPlatform,
      setTimeout: (run, ms) => setTimer(base.cleanupPlatform.setTimeout, run, ms),
      clearTimeout: (handle) => clearTimer(base.cleanupPlatform.clearTimeout, handle),
    },
  };
}

export interface SettleOptions {
  sleep(ms: number): Promise<void>;
  now(): number;
  timeoutMs: number;
}

const QUIET_CHECKS = 3;
const CHECK_MS = 50;

/**
 * Resolves once `ready` holds and nothing is pending on a few checks in a row (a load that ends
 * may start the next one in a later turn); rejects with `what` when that takes too long.
 */
export async function settle(work: PendingWork, ready: () => boolean, what: string, options: SettleOptions): Promise<void> {
  const deadline = options.now() + options.timeoutMs;
  let quiet = 0;
  while (quiet < QUIET_CHECKS) {
    if (options.now() > deadline) throw new Error(what);
    quiet = work.pending === 0 && ready() ? quiet + 1 : 0;
    await options.sleep(CHECK_MS);
  }
}
