import type { Floors } from "./effects-floors";

/** The kinds that re-draw the recording's pixels; their sheets come from the lens scenes. */
export const LENS_KINDS = [
  "reveal",
  "loupe",
  "focus",
  "inset",
  "isolate",
  "colorpop",
  "hover",
  "wiggle",
  "popup",
  "flip",
  "elastic",
  "jolt",
  "blurin",
  "dimmer",
];

/** p50 targets in ms: the blur-bound kinds beside the gradient floor, colour pop beside both. */
export function lensTarget(
  kind: string,
  f: Floors,
): { ms: number; label: string } {
  if (kind === "focus" || kind === "isolate" || kind === "popup")
    return { ms: 2 * f.G, label: "2 G" };
  if (kind === "colorpop") return { ms: f.F + f.G, label: "F + G" };
  return { ms: 5, label: "5 ms" };
}
