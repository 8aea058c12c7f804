// Smoothing of the pointer track: resampled evenly, then filtered forward and backward so the
// smoothed pointer neither trails nor leads the recording.
import type { PointerTrack } from "../types";
import { sampleAt } from "./pointer";

const RATE_HZ = 120;
const MAX_SAMPLES = 1_000_000;

/** Runs once per change of the track or the amount, never per frame. */
export function smoothPointerTrack(track: PointerTrack, amount: number): PointerTrack {
  const src = track.t;
  if (!(amount > 0.01) || src.length < 3) return track;
  // Above 1 the coefficient turns negative and the passes diverge; the slider stops at 1.
  const s = Math.min(1, amount);
  const t0 = src[0];
  const d = Math.max(0.001, src[src.length - 1] - t0);
  const n = Math.min(MAX_SAMPLES, Math.max(2, Math.round(d * RATE_HZ)));
  const t = new Float64Array(n);
  const x = new Float64Array(n);
  const y = new Float64Array(n);
  const buttons = new Uint8Array(n);
  // One forward walk: the resample times ascend, so the bracketing index only moves on.
  let i = 0;
  for (let k = 0; k < n; k++) {
    const time = t0 + (d * k) / (n - 1);
    while (i < src.length && src[i] < time) i++;
    const p = sampleAt(track, i, time);
    t[k] = time;
    x[k] = p.x;
    y[k] = p.y;
    buttons[k] = p.buttons;
  }
  const a = 1 - Math.pow(s, 1.4) * 0.92;
  filterBothWays(x, a);
  filterBothWays(y, a);
  return { t, x, y, buttons, clicks: track.clicks, keys: track.keys };
}

function filterBothWays(v: Float64Array, a: number): void {
  for (let k = 1; k < v.length; k++) v[k] = v[k - 1] + (v[k] - v[k - 1]) * a;
  for (let k = v.length - 2; k >= 0; k--) v[k] = v[k + 1] + (v[k] - v[k + 1]) * a;
}
