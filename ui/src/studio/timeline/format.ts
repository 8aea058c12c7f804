// Texts of the timeline and the clip menu.

/** "mm:ss.s"; rounded to tenths before splitting, so 59.96 s reads 01:00.0. */
export function formatClockTenths(t: number): string {
  const tenths = Math.round(Math.max(0, t) * 10);
  const minutes = Math.floor(tenths / 600);
  const seconds = (tenths - minutes * 600) / 10;
  return `${String(minutes).padStart(2, "0")}:${seconds.toFixed(1).padStart(4, "0")}`;
}

/** At most two decimals, trailing zeros dropped, then "×". */
export function formatSpeed(speed: number): string {
  return `${Number(speed.toFixed(2))}×`;
}

/** A block's tip: its start and end and, in parentheses, its length. */
export function blockTitle(start: number, end: number): string {
  return `${formatClockTenths(start)} – ${formatClockTenths(end)}  (${(end - start).toFixed(1)}s)`;
}
