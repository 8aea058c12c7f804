// What the Text panel reads off the overlays: the chips of the list and the sections' counts.
import type { TextOverlay } from "../../../model/elements/textOverlay";

const CHIP_LENGTH = 14;

/** A chip's words: the first line without asterisks, cut by code points so an emoji stays whole. */
export function textChipLabel(text: string): string {
  const line = (text.split("\n")[0] ?? "").replace(/\*/g, "").trim();
  const cut = Array.from(line).slice(0, CHIP_LENGTH).join("");
  return cut || "Text";
}

/** The overlays in start order; equal starts keep their list order. */
export function byStart(texts: readonly TextOverlay[]): TextOverlay[] {
  return [...texts].sort((a, b) => a.start - b.start);
}

export function plateCount(t: TextOverlay): number {
  return t.bg !== "none" ? 1 : 0;
}

export function layoutCount(t: TextOverlay): number {
  return Number(t.gradient !== "none") + Number(Math.abs(t.rotate) > 0.5) + Number(t.opacity < 0.99);
}

export function effectsCount(t: TextOverlay): number {
  return Number(t.shadow > 0.01) + Number(t.outline > 0.01) + Number(t.glow > 0.01) + Number(t.underline);
}
