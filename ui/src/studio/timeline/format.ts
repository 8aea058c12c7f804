// Texts of the timeline and the clip menu; times read as the transport's clock.
import { formatClockTenths } from "../preview/clock";

export { formatClockTenths };

/** At most two decimals, trailing zeros dropped, then "×". */
export function formatSpeed(speed: number): string {
  return `${Number(speed.toFixed(2))}×`;
}

/** A block's tip: its start and end and, in parentheses, its length. */
export function blockTitle(start: number, end: number): string {
  return `${formatClockTenths(start)} – ${formatClockTenths(end)}  (${(end - start).toFixed(1)}s)`;
}
