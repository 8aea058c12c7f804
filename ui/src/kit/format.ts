// Value texts of the inspector's sliders and the recording clock.

export function formatPercent(v: number): string {
  return String(Math.round(v * 100));
}

export function formatSeconds(v: number): string {
  return v.toFixed(1) + "s";
}

export function formatFactor(v: number): string {
  return v.toFixed(1) + "×";
}

/** Two decimals and "×": the finer factors (widths, sizes, punch-in). */
export function formatFactor2(v: number): string {
  return v.toFixed(2) + "×";
}

export function formatDecimal2(v: number): string {
  return v.toFixed(2);
}

/** Tenths of a per cent: round(v × 1000) / 10 with one decimal, so a gap of 0.02 reads "2.0". */
export function formatPermille(v: number): string {
  return (Math.round(v * 1000) / 10).toFixed(1);
}

export function formatDegrees(v: number): string {
  return Math.round(v) + "°";
}

// Whole seconds as minutes and seconds, two digits each; the minutes keep counting past 99.
export function formatClock(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds));
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(seconds / 60))}:${two(seconds % 60)}`;
}
