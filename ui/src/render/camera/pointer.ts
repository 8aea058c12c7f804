// The recorded pointer file as the studio's track: video seconds and picture pixels, with the
// lookups every pointer drawer goes through.
import { isFiniteNumber, isRecord } from "../../model/guards";
import type { PointerClick, PointerKey, PointerSample, PointerTrack } from "../types";

/** What the conversion reads of the recording's meta; crop and monitor in screen pixels. */
export interface PointerTrackMeta {
  firstFrameOffsetMs: number;
  width: number;
  height: number;
  monitor: { x: number; y: number; width: number; height: number };
  crop: { x: number; y: number; width: number; height: number } | null;
}

const IDLE_FADE_S = 0.45;
const IDLE_MOVE_PX = 2.5;

export const emptyPointerTrack: PointerTrack = Object.freeze({
  t: new Float64Array(0),
  x: new Float64Array(0),
  y: new Float64Array(0),
  buttons: new Uint8Array(0),
  clicks: [],
  keys: [],
});

const isSample = (v: unknown): v is [number, number, number, number] =>
  Array.isArray(v) &&
  v.length >= 4 &&
  isFiniteNumber(v[0]) &&
  isFiniteNumber(v[1]) &&
  isFiniteNumber(v[2]) &&
  isFiniteNumber(v[3]);

const isClick = (v: unknown): v is PointerClick =>
  isRecord(v) && isFiniteNumber(v.t) && isFiniteNumber(v.x) && isFiniteNumber(v.y) && isFiniteNumber(v.button);

const isKey = (v: unknown): v is PointerKey =>
  isRecord(v) && isFiniteNumber(v.t) && isFiniteNumber(v.mods) && typeof v.key === "string";

/**
 * Converts a parsed pointer file. Throws when `samples` or `clicks` is missing; entries not of
 * the recorded form are dropped, since one NaN would spread over the whole smoothed track.
 */
export function toPointerTrack(file: unknown, meta: PointerTrackMeta): PointerTrack {
  if (!isRecord(file) || !Array.isArray(file.samples)) throw new Error("the pointer file has no samples");
  if (!Array.isArray(file.clicks)) throw new Error("the pointer file has no clicks");
  const offsetMs = meta.firstFrameOffsetMs;
  const sx = meta.width / Math.max(1, meta.monitor.width);
  const sy = meta.height / Math.max(1, meta.monitor.height);
  const cx = meta.crop ? meta.crop.x : 0;
  const cy = meta.crop ? meta.crop.y : 0;
  const mapX = (x: number) => (x - meta.monitor.x) * sx - cx;
  const mapY = (y: number) => (y - meta.monitor.y) * sy - cy;
  const seconds = (ms: number) => (ms - offsetMs) / 1000;

  const samples = file.samples.filter(isSample);
  const n = samples.length;
  const t = new Float64Array(n);
  const x = new Float64Array(n);
  const y = new Float64Array(n);
  const buttons = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    const s = samples[i];
    t[i] = seconds(s[0]);
    x[i] = mapX(s[1]);
    y[i] = mapY(s[2]);
    buttons[i] = s[3];
  }
  const clicks = file.clicks.filter(isClick).map((c) => ({ t: seconds(c.t), x: mapX(c.x), y: mapY(c.y), button: c.button }));
  const keys = (Array.isArray(file.keys) ? file.keys : [])
    .filter(isKey)
    .map((k) => ({ t: seconds(k.t), mods: k.mods, key: k.key }));
  return { t, x, y, buttons, clicks, keys };
}

/** The project crop moves the picture's origin; times, buttons and keys stay shared. */
export function shiftPointerTrack(track: PointerTrack, crop: { x: number; y: number } | null): PointerTrack {
  if (!crop || (crop.x === 0 && crop.y === 0)) return track;
  const x = track.x.map((v) => v - crop.x);
  const y = track.y.map((v) => v - crop.y);
  const clicks = track.clicks.map((c) => ({ ...c, x: c.x - crop.x, y: c.y - crop.y }));
  return { t: track.t, x, y, buttons: track.buttons, clicks, keys: track.keys };
}

/** How many leading entries satisfy `before`, which holds for a prefix of the list. */
export function prefixLength(count: number, before: (i: number) => boolean): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (before(mid)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** First index whose time is at or after `time` (the length when none is). */
const lowerBound = (times: Float64Array, time: number): number => prefixLength(times.length, (i) => times[i] < time);

/**
 * The pointer at `time` given i = lowerBound(t, time). A time equal to several samples' time
 * gives the earliest of them; buttons are never blended, the earlier sample's hold.
 */
export function sampleAt(track: PointerTrack, i: number, time: number): PointerSample {
  const { t, x, y, buttons } = track;
  const last = t.length - 1;
  if (i > last) return { x: x[last], y: y[last], buttons: buttons[last] };
  if (i === 0 || t[i] === time) return { x: x[i], y: y[i], buttons: buttons[i] };
  const lo = i - 1;
  const span = t[i] - t[lo];
  const f = span > 1e-9 ? (time - t[lo]) / span : 0;
  return { x: x[lo] + (x[i] - x[lo]) * f, y: y[lo] + (y[i] - y[lo]) * f, buttons: buttons[lo] };
}

export function pointerAt(track: PointerTrack, time: number): PointerSample | null {
  if (track.t.length === 0) return null;
  return sampleAt(track, lowerBound(track.t, time), time);
}

/**
 * The idle fade: full for `holdS` seconds after the last move of more than 2.5 pixels away
 * from where the pointer rests (or the last click), then linear to 0 over 0.45 s. A held
 * button keeps it full.
 */
export function pointerVisibility(track: PointerTrack, time: number, holdS: number): number {
  const { t, x, y, buttons, clicks } = track;
  if (t.length === 0) return 1;
  const h = prefixLength(t.length, (i) => t[i] <= time) - 1;
  if (h < 0 || (buttons[h] & 7) !== 0) return 1;
  const windowS = holdS + IDLE_FADE_S;
  const gx = x[h];
  const gy = y[h];
  let lastActive = t[0];
  for (let i = h - 1; i >= 0; i--) {
    if (time - t[i] > windowS || Math.abs(x[i] - gx) + Math.abs(y[i] - gy) > IDLE_MOVE_PX) {
      lastActive = t[i];
      break;
    }
  }
  const c = prefixLength(clicks.length, (i) => clicks[i].t <= time) - 1;
  if (c >= 0 && clicks[c].t > lastActive) lastActive = clicks[c].t;
  const idle = time - lastActive;
  if (idle <= holdS) return 1;
  return Math.max(0, 1 - (idle - holdS) / IDLE_FADE_S);
}
