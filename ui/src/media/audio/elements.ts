// Media elements that play beside the muted video: kept in step with the playhead, and the
// webcam's length found where its file does not state one.

/** The part of a media element the sync reads and drives. */
export interface SyncedElement {
  currentTime: number;
  playbackRate: number;
  readonly duration: number;
  readonly paused: boolean;
  play(): Promise<void> | void;
  pause(): void;
  preservesPitch?: boolean;
}

// Drift below this is left alone so that playing elements are not re-seeked every frame.
const DRIFT_SEC = 0.25;

export function syncMediaElement(
  element: SyncedElement,
  t: number,
  start: number,
  playing: boolean,
  enabled: boolean,
  rate = 1,
): void {
  if (Math.abs(element.playbackRate - rate) > 0.001) {
    element.playbackRate = rate;
    if ("preservesPitch" in element) element.preservesPitch = true;
  }
  const local = t - start;
  const inside = local >= 0 && (!Number.isFinite(element.duration) || local < element.duration);
  if (!enabled || !inside || !playing) {
    if (!element.paused) element.pause();
    if (enabled && inside && Math.abs(element.currentTime - local) > DRIFT_SEC) element.currentTime = Math.max(0, local);
    return;
  }
  if (Math.abs(element.currentTime - local) > DRIFT_SEC) element.currentTime = local;
  if (element.paused) {
    try {
      void Promise.resolve(element.play()).catch(() => {});
    } catch {
      // A refusal leaves the element paused.
    }
  }
}

/** The part of a media element `mediaDuration` reads. */
export interface MeasuredElement extends EventTarget {
  currentTime: number;
  readonly duration: number;
}

// Far beyond any recording: the seek lands at the end, where the length becomes known.
const FAR_SEC = 10_000_000;

/** The element's length in seconds; a file that does not state it is measured by a far seek (0 when unknown). */
export function mediaDuration(element: MeasuredElement): Promise<number> {
  if (Number.isFinite(element.duration) && element.duration > 0) return Promise.resolve(element.duration);
  return new Promise<number>((resolve) => {
    const settle = () => {
      element.removeEventListener("seeked", settle);
      element.removeEventListener("error", settle);
      element.currentTime = 0;
      resolve(Number.isFinite(element.duration) ? element.duration : 0);
    };
    element.addEventListener("seeked", settle);
    // A file that cannot be read never lands its seek.
    element.addEventListener("error", settle);
    element.currentTime = FAR_SEC;
  });
}
