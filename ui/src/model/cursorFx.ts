// The ten pointer effects of the style, each with a fixed set of fields.
import { asRecord, isFiniteNumber, isPresent } from "./guards";

export interface CursorFx {
  comet: { on: boolean; length: number; width: number; glow: number };
  halo: { on: boolean; size: number; opacity: number; pulse: boolean };
  spotlight: { on: boolean; radius: number; darkness: number; softness: number };
  ring: { on: boolean; size: number; thickness: number };
  echo: { on: boolean; count: number; spacing: number };
  sparkles: { on: boolean; amount: number; size: number };
  shadow: { on: boolean; strength: number };
  ripple: { on: boolean; size: number; double: boolean };
  burst: { on: boolean; count: number; size: number };
  grow: { on: boolean; amount: number };
}

export type CursorFxKey = keyof CursorFx;

export function defaultCursorFx(): CursorFx {
  return {
    comet: { on: false, length: 0.5, width: 0.6, glow: 0.6 },
    halo: { on: false, size: 1.2, opacity: 0.6, pulse: false },
    spotlight: { on: false, radius: 0.3, darkness: 0.6, softness: 0.6 },
    ring: { on: false, size: 1, thickness: 0.6 },
    echo: { on: false, count: 4, spacing: 0.4 },
    sparkles: { on: false, amount: 0.5, size: 1 },
    shadow: { on: false, strength: 0.5 },
    ripple: { on: false, size: 1, double: false },
    burst: { on: false, count: 12, size: 1 },
    grow: { on: false, amount: 0.5 },
  };
}

export const cursorFxKeys = Object.keys(defaultCursorFx()) as CursorFxKey[];

/**
 * Rebuilds the group field by field from the defaults: a field takes the stored value only
 * when it has the default's type (finite for numbers); stored fields not listed are dropped.
 * Older files had only a click-ripple switch, which turns the ripple on when no group is stored.
 */
export function normalizeCursorFx(value: unknown, olderRipplesOn: boolean): CursorFx {
  const out = defaultCursorFx();
  const stored = asRecord(value);
  for (const key of cursorFxKeys) {
    const effect: Record<string, unknown> = out[key];
    const storedEffect = asRecord(stored[key]);
    for (const field of Object.keys(effect)) {
      const v = storedEffect[field];
      const d = effect[field];
      if (typeof d === "boolean" && typeof v === "boolean") effect[field] = v;
      if (typeof d === "number" && isFiniteNumber(v)) effect[field] = v;
    }
  }
  if (!isPresent(value) && olderRipplesOn) out.ripple.on = true;
  return out;
}
