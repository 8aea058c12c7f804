import type { Ctx2D } from "../types";

/**
 * Greedy word wrap with the context's current font. A word wider than the limit stands alone and
 * overflows rather than being broken; runs of white space collapse to one space.
 */
export function wrapText(ctx: Pick<Ctx2D, "measureText">, text: string, maxWidth: number): string[] {
  const lines: string[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    let line = "";
    for (const word of paragraph.split(/\s+/)) {
      if (!word) continue;
      const candidate = line ? line + " " + word : word;
      if (!line || ctx.measureText(candidate).width <= maxWidth) line = candidate;
      else {
        lines.push(line);
        line = word;
      }
    }
    lines.push(line);
  }
  return lines;
}
