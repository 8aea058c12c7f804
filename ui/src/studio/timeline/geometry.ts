// The timeline's arithmetic: lanes, ruler ticks and labels, snapping and the drag results.

/** Pixels of one lane of blocks. */
export const laneHeight = 24;
/** Pixels within which a dragged time snaps. */
export const snapDistancePx = 7;
export const minZoom = 1;
export const maxZoom = 12;
/** A dragged block keeps at least this long. */
export const minBlockSeconds = 0.25;
/** A block's end may be dragged this far past the end of the timeline. */
export const endOverhangSeconds = 30;
/** The ruler never draws more ticks than this. */
export const maxTicks = 4001;

const slack = 1e-6;
const steps = [0.1, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600];

const clamp = (x: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, x));

/** Pixels per second of a stack `widthPx` wide showing `duration` seconds. */
export function pixelsPerSecond(widthPx: number, duration: number): number {
  return widthPx / Math.max(0.001, duration);
}

/** Each block's lane (first lane free at its start) and the number of lanes, at least 1. */
export function packLanes(blocks: readonly { start: number; end: number }[]): { lane: number[]; count: number } {
  const order = blocks.map((_, i) => i).sort((a, b) => blocks[a].start - blocks[b].start);
  const ends: number[] = [];
  const lane = new Array<number>(blocks.length).fill(0);
  for (const i of order) {
    const b = blocks[i];
    let l = ends.findIndex((end) => end <= b.start + slack);
    if (l < 0) l = ends.push(b.end) - 1;
    else ends[l] = b.end;
    lane[i] = l;
  }
  return { lane, count: Math.max(1, ends.length) };
}

/** The label step: the first step at least `minPx` pixels wide at `m` pixels per second. */
export function rulerStep(m: number, minPx = 72): number {
  return steps.find((s) => s * m >= minPx) ?? 600;
}

/** Fifths for 0.25 and multiples of 5, so the minor ticks land on round times; else quarters. */
export function minorStep(step: number): number {
  const fifths = step === 0.25 || (step >= 5 && Math.abs(step / 5 - Math.round(step / 5)) < slack);
  return fifths ? step / 5 : step / 4;
}

export interface RulerTick {
  t: number;
  big: boolean;
}

export function rulerTicks(m: number, duration: number): { step: number; ticks: RulerTick[] } {
  const step = rulerStep(m);
  const minor = minorStep(step);
  const ticks: RulerTick[] = [];
  for (let i = 0; ticks.length < maxTicks; i++) {
    const t = i * minor;
    if (t > duration + slack) break;
    const k = t / step;
    ticks.push({ t, big: Math.abs(k - Math.round(k)) * step < slack });
  }
  return { step, ticks };
}

/**
 * A ruler label. The time is rounded to the shown unit before it is split into minutes and
 * seconds, so a tick a hair below a whole second reads "2.0", not "1.10".
 */
export function rulerLabel(t: number, step: number): string {
  const two = (n: number) => String(n).padStart(2, "0");
  if (step < 1) {
    const tenths = Math.round(Math.max(0, t) * 10);
    const n = Math.floor(tenths / 600);
    const rest = tenths - n * 600;
    const whole = Math.floor(rest / 10);
    return `${n > 0 ? `${n}:${two(whole)}` : whole}.${rest % 10}`;
  }
  const seconds = Math.round(Math.max(0, t));
  const n = Math.floor(seconds / 60);
  return `${n}:${two(seconds - n * 60)}`;
}

export interface Snap {
  t: number;
  /** The point it snapped to, or null. */
  point: number | null;
}

/** t moved to the nearest point within `distance` seconds; with Alt nothing snaps. */
export function snapTime(t: number, points: readonly number[], distance: number, alt: boolean): Snap {
  if (alt) return { t, point: null };
  let best: number | null = null;
  for (const p of points) {
    const d = Math.abs(p - t);
    if (d <= distance && (best === null || d < Math.abs(best - t))) best = p;
  }
  return best === null ? { t, point: null } : { t: best, point: best };
}

export interface DragContext {
  points: readonly number[];
  /** Pixels per second. */
  m: number;
  duration: number;
  alt: boolean;
}

export interface DragResult {
  change: { start?: number; end?: number };
  /** Where the snap mark shows, or null. */
  mark: number | null;
}

/** A block's body dragged: both edges try to snap; the start wins unless the end hit closer. */
export function moveBlock(pointerT: number, grab: number, length: number, ctx: DragContext): DragResult {
  const distance = snapDistancePx / ctx.m;
  const raw = pointerT - grab;
  const s = snapTime(raw, ctx.points, distance, ctx.alt);
  const e = snapTime(raw + length, ctx.points, distance, ctx.alt);
  let start = raw;
  let mark: number | null = null;
  if (s.point !== null && (e.point === null || Math.abs(s.point - raw) <= Math.abs(e.point - (raw + length)))) {
    start = s.point;
    mark = s.point;
  } else if (e.point !== null) {
    start = e.point - length;
    mark = e.point;
  }
  start = clamp(start, 0, Math.max(0, ctx.duration - length));
  return { change: { start, end: start + length }, mark };
}

export function resizeLeft(pointerT: number, end: number, ctx: DragContext): DragResult {
  const s = snapTime(pointerT, ctx.points, snapDistancePx / ctx.m, ctx.alt);
  return { change: { start: Math.max(0, Math.min(s.t, end - minBlockSeconds)) }, mark: s.point };
}

export function resizeRight(pointerT: number, start: number, ctx: DragContext): DragResult {
  const s = snapTime(pointerT, ctx.points, snapDistancePx / ctx.m, ctx.alt);
  return {
    change: { end: Math.min(ctx.duration + endOverhangSeconds, Math.max(s.t, start + minBlockSeconds)) },
    mark: s.point,
  };
}

/** The content fraction under a point of the visible area is kept across a zoom change. */
export function zoomScroll(scrollLeft: number, pointPx: number, visiblePx: number, from: number, to: number): number {
  const fraction = (scrollLeft + pointPx) / Math.max(1, visiblePx * from);
  return Math.max(0, fraction * visiblePx * to - pointPx);
}

/** Where the view scrolls to follow the playhead at x (stack pixels), or null to stay. */
export function followScroll(x: number, scrollLeft: number, visiblePx: number): number | null {
  const edge = 8;
  if (x >= scrollLeft + edge && x <= scrollLeft + visiblePx - edge) return null;
  return Math.max(0, x - 0.2 * visiblePx);
}

export const clampZoom = (z: number) => clamp(z, minZoom, maxZoom);
