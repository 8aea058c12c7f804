// Texts of the export's progress and log lines.

export interface PhaseSeconds {
  decode: number;
  compose: number;
  capture: number;
  encoder: number;
}

/** The phases as whole percentages of their sum ("decode 12% · compose 61% · …"); empty when nothing was timed. */
export function timingSummary(profile: PhaseSeconds): string {
  const phases = ["decode", "compose", "capture", "encoder"] as const;
  const sum = phases.reduce((s, p) => s + profile[p], 0);
  if (!(sum > 0)) return "";
  return phases.map((p) => `${p} ${Math.round((profile[p] / sum) * 100)}%`).join(" · ");
}

/** Seconds left as m:ss (65 s reads 1:05). */
export function formatRemaining(seconds: number): string {
  const s = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

// The first frames carry the workers' start-up (fonts, pictures, decoders): a rate taken from the
// loop's start reads minutes too long. The rate is taken over the frames of the last few seconds,
// counted from the first finished frame, and only once that span is long enough to mean something.
const RATE_WINDOW_MS = 4000;
const FIRST_ESTIMATE_AFTER_MS = 500;

/** Seconds a render has left, from the rate over its last frames; null until there is a rate. */
export class TimeLeft {
  private readonly doneAt: number[] = [];
  private readonly at: number[] = [];
  private head = 0;

  constructor(private readonly total: number) {}

  /** `done` frames are finished at `nowMs`. */
  frameDone(done: number, nowMs: number): void {
    this.doneAt.push(done);
    this.at.push(nowMs);
    // The window keeps the first frame until the span is long enough, then slides.
    while (this.head < this.at.length - 2 && nowMs - this.at[this.head + 1] >= RATE_WINDOW_MS) this.head++;
    if (this.head > 4096) {
      this.doneAt.splice(0, this.head);
      this.at.splice(0, this.head);
      this.head = 0;
    }
  }

  seconds(): number | null {
    const last = this.at.length - 1;
    if (last >= 0 && this.doneAt[last] >= this.total) return 0;
    if (last < 1) return null;
    const spanMs = this.at[last] - this.at[this.head];
    if (spanMs < FIRST_ESTIMATE_AFTER_MS) return null;
    const done = this.doneAt[last];
    const rate = (done - this.doneAt[this.head]) / (spanMs / 1000);
    if (!(rate > 0)) return null;
    return Math.max(0, this.total - done) / rate;
  }
}
