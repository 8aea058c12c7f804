// The output shapes the Canvas tab offers, in its order; "auto" follows the picture.
import type { CustomAspect } from "../../model/project";

export interface AspectPreset {
  key: string;
  label: string;
  /** Width / height; null for "auto" and "custom", which are worked out from other values. */
  ratio: number | null;
}

export const aspectPresets: readonly AspectPreset[] = [
  { key: "auto", label: "Auto", ratio: null },
  { key: "16:9", label: "16:9 · YouTube", ratio: 16 / 9 },
  { key: "9:16", label: "9:16 · Shorts", ratio: 9 / 16 },
  { key: "1:1", label: "1:1 · Square", ratio: 1 },
  { key: "4:3", label: "4:3 · Classic", ratio: 4 / 3 },
  { key: "4:5", label: "4:5 · Insta", ratio: 4 / 5 },
  { key: "21:9", label: "21:9 · Wide", ratio: 21 / 9 },
  { key: "custom", label: "Custom", ratio: null },
];

/** The output's width / height; unknown keys (a newer file's) fall back to the picture's own. */
export function aspectRatio(key: string, custom: CustomAspect, picture: { w: number; h: number }): number {
  if (key === "custom") return Math.max(1, custom.w) / Math.max(1, custom.h);
  const preset = aspectPresets.find((p) => p.key === key);
  if (preset?.ratio) return preset.ratio;
  return picture.w / Math.max(1, picture.h);
}
