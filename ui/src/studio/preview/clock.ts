// The transport's time texts.

const two = (n: number) => String(n).padStart(2, "0");

/** Minutes and seconds to a tenth ("01:05.3"); rounded to tenths first so 59.96 s reads "01:00.0". */
export function formatClockTenths(t: number): string {
  const tenths = Math.round(Math.max(0, Number.isFinite(t) ? t : 0) * 10);
  const minutes = Math.floor(tenths / 600);
  return `${two(minutes)}:${((tenths % 600) / 10).toFixed(1).padStart(4, "0")}`;
}

/** Minutes, seconds and frames at a frame rate ("00:01:05"). */
export function formatTimecode(t: number, fps: number): string {
  const rate = Number.isFinite(fps) && fps >= 1 ? fps : 30;
  const r = Math.round(rate);
  const n = Math.max(0, Math.round((Number.isFinite(t) ? t : 0) * rate));
  const seconds = Math.floor(n / r);
  return [Math.floor(seconds / 60), seconds % 60, n % r].map(two).join(":");
}
