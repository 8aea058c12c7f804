// Value texts of the inspector's sliders.

export function formatPercent(v: number): string {
  return String(Math.round(v * 100));
}

export function formatSeconds(v: number): string {
  return v.toFixed(1) + "s";
}

export function formatFactor(v: number): string {
  return v.toFixed(1) + "×";
}

export function formatDegrees(v: number): string {
  return Math.round(v) + "°";
}
