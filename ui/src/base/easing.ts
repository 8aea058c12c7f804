// The easing curves the section and effect drawers call; each clamps its input to [0, 1].
import { clamp01 } from "./math";

export function easeOutCubic(t: number): number {
  const u = 1 - clamp01(t);
  return 1 - u * u * u;
}

/** Overshoots to about 1.1 near t = 0.6 before settling at 1. */
export function easeOutBack(t: number): number {
  const u = clamp01(t) - 1;
  return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
}

/** Rises past 1 and swings back once; exactly 1 at the end. */
export function easeSpring(t: number): number {
  const s = clamp01(t);
  return 1 - Math.cos(s * 2.2 * Math.PI) * Math.exp(-5 * s) * (1 - s);
}

export const Easings = {
  out: easeOutCubic,
  back: easeOutBack,
  spring: easeSpring,
  clamp: clamp01,
} as const;
