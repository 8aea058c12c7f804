// Whether a display frame composes. A frame is a pure function of its inputs, so the same inputs
// give the same pixels: paused, a frame composes only when one of them changed. Playing, at most
// one compose per display frame; once composing costs more than a display frame, at most one per
// output frame, so the picture catches up with the audio instead of queueing behind it.

/** What the picture on the canvas is made of: equal keys give equal pixels. */
export interface PictureKey {
  /** What is drawn: the composed frame, a section, or an edit mode's bare picture. */
  kind: "picture" | "section" | "crop" | "blur" | "area";
  /** Seconds shown: source time for the composed frame, the section's local time, the video's time for an edit mode. */
  time: number;
  /** The objects the drawing reads (compose input, track, section, blur region), compared by identity. */
  inputs: readonly unknown[];
  width: number;
  height: number;
  /** Changes when a picture, a font or a media element becomes ready. */
  media: number;
  /** Changes with each new frame of the video elements the picture is drawn from. */
  frames: number;
}

export interface ComposeClock {
  /** The key of the picture on the canvas; null before the first compose. */
  shown: PictureKey | null;
  /** The output frame of the last compose. */
  slot: number;
  /** A display frame's length (ms): the shortest seen lately. */
  displayMs: number;
  /** How long a compose takes (ms), smoothed; its drawing and the wait for the next display frame after it. */
  costMs: number;
  /** When the last display frame ran, and whether it composed. */
  lastTick: { atMs: number; composed: boolean } | null;
  /** Since when a changed picture has waited for its elements to finish seeking; null when none waits. */
  heldSinceMs: number | null;
}

export const initialComposeClock = (): ComposeClock => ({
  shown: null,
  slot: Number.NaN,
  displayMs: 1000 / 60,
  costMs: 0,
  lastTick: null,
  heldSinceMs: null,
});

/** A display frame longer than this is a pause of the page (a hidden window), not the display's rate. */
const LONGEST_DISPLAY_MS = 100;
/** How far the display estimate climbs back towards a longer frame, per frame. */
const DISPLAY_RISE = 0.02;
const COST_WEIGHT = 0.25;
/** A compose that stretches the display frame by less than this still keeps up. */
const SLACK = 1.25;
/** The longest a paused picture waits for a seeking element before it is drawn with the frame it has. */
export const SEEK_HOLD_MS = 300;

export function sameKey(a: PictureKey | null, b: PictureKey): boolean {
  return (
    a !== null &&
    a.kind === b.kind &&
    a.time === b.time &&
    a.width === b.width &&
    a.height === b.height &&
    a.media === b.media &&
    a.frames === b.frames &&
    a.inputs.length === b.inputs.length &&
    a.inputs.every((v, i) => v === b.inputs[i])
  );
}

/** Composing every display frame does not keep up. */
export function composesSlow(clock: ComposeClock): boolean {
  return clock.costMs > clock.displayMs * SLACK;
}

export interface ComposeDecision {
  compose: boolean;
  clock: ComposeClock;
}

export interface FrameMoment {
  playing: boolean;
  /** The output frame shown: floor of output seconds × the editor frame rate. */
  slot: number;
  nowMs: number;
  /** An element the picture is drawn from is still seeking: what it shows is the frame before. */
  seeking?: boolean;
}

/**
 * One display frame: compose the picture `key` or leave the canvas as it is. Paused, a picture
 * whose elements are still seeking waits for their new frames (for at most SEEK_HOLD_MS), so a
 * seek composes once, with them.
 */
export function planCompose(
  clock: ComposeClock,
  key: PictureKey,
  { playing, slot, nowMs, seeking = false }: FrameMoment,
): ComposeDecision {
  let { displayMs, costMs } = clock;
  const last = clock.lastTick;
  if (last) {
    const gap = nowMs - last.atMs;
    if (gap > 0 && gap < LONGEST_DISPLAY_MS) {
      if (last.composed) costMs = costMs === 0 ? gap : costMs + COST_WEIGHT * (gap - costMs);
      displayMs = gap < displayMs ? gap : displayMs + DISPLAY_RISE * (gap - displayMs);
    }
  }
  const next = { ...clock, displayMs, costMs };
  const changed = !sameKey(clock.shown, key);
  const hold = changed && !playing && seeking && nowMs - (clock.heldSinceMs ?? nowMs) < SEEK_HOLD_MS;
  next.heldSinceMs = hold ? (clock.heldSinceMs ?? nowMs) : null;
  // Playing slower than the display: only a new output frame is worth a compose.
  const compose = changed && !hold && (!playing || !composesSlow(next) || slot !== clock.slot);
  next.lastTick = { atMs: nowMs, composed: compose };
  if (compose) {
    next.shown = key;
    next.slot = slot;
  }
  return { compose, clock: next };
}

/** The compose itself took `ms`: a cost above what the next display frame shows. */
export function composeTook(clock: ComposeClock, ms: number): ComposeClock {
  return ms > clock.costMs ? { ...clock, costMs: clock.costMs + COST_WEIGHT * (ms - clock.costMs) } : clock;
}

/** The canvas no longer holds the picture it had (an export drew nothing, or the canvas was replaced). */
export function forgetShown(clock: ComposeClock): ComposeClock {
  return clock.shown === null ? clock : { ...clock, shown: null };
}
