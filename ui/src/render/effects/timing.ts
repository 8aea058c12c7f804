// The in/out envelope every effect drawer runs on.
import { clamp01 } from "../../base/math";
import type { Effect } from "../../model/elements/effect";
import { smoothWindow } from "../camera/zoom";

export interface EffectTiming {
  /** The in/out envelope, 0 … 1. */
  weight: number;
  /** Entrance progress, 0 … 1; stays 1 through the exit so entrances never replay backwards. */
  pin: number;
  /** Position in the whole span, 0 … 1. */
  progress: number;
}

type Span = Pick<Effect, "start" | "end" | "transition">;

const transitionOf = (effect: Span) => Math.max(0.05, effect.transition);

export function effectWindow(effect: Span, t: number): EffectTiming {
  const n = transitionOf(effect);
  return {
    weight: smoothWindow(effect.start, effect.end, n, t),
    pin: clamp01((t - effect.start) / n),
    progress: clamp01((t - effect.start) / Math.max(0.001, effect.end - effect.start)),
  };
}

/** The straight-line envelope of the kinds that spring or turn in. */
export function linearWeight(effect: Span, t: number): number {
  const n = transitionOf(effect);
  return clamp01(Math.min((t - effect.start) / n, (effect.end - t) / n));
}
