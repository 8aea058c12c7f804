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
