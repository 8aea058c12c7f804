import type { RecordingMeta } from "./types";

// The recording's picture size: its crop when it has one, else the captured size.
export function contentSize(meta: Pick<RecordingMeta, "width" | "height" | "crop">): { w: number; h: number } {
  if (meta.crop) return { w: meta.crop.width, h: meta.crop.height };
  return { w: meta.width, h: meta.height };
}
