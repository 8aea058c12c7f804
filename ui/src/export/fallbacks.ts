// The stand-ins an export took, as the dialog's done note and the console say them.
import type { ExportFallback } from "./types";

const SAID: Record<ExportFallback["kind"], [one: string, many: string]> = {
  font: ["font missing", "fonts missing"],
  picture: ["picture not ready", "pictures not ready"],
  seek: ["video seeked instead of decoded", "videos seeked instead of decoded"],
  blur: ["privacy blur covered instead of drawn, first at", "privacy blurs covered instead of drawn, first at"],
};

/** "1 font missing: 800 40px Manrope · 2 videos seeked instead of decoded: webcam, a.mp4"; empty when none. */
export function fallbackNote(fallbacks: readonly ExportFallback[]): string {
  const parts: string[] = [];
  for (const kind of Object.keys(SAID) as ExportFallback["kind"][]) {
    const what = fallbacks.filter((f) => f.kind === kind).map((f) => f.what);
    if (what.length === 0) continue;
    const [one, many] = SAID[kind];
    parts.push(`${what.length} ${what.length === 1 ? one : many}: ${what.join(", ")}`);
  }
  return parts.join(" · ");
}
