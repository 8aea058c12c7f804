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

/** The stand-ins one run took, each kind and thing once, in the order met. */
export class FallbackList {
  readonly list: ExportFallback[] = [];
  private blurSaid = false;

  constructor(private readonly warn: (...parts: unknown[]) => void) {}

  add(kind: ExportFallback["kind"], what: string): void {
    if (!this.list.some((f) => f.kind === kind && f.what === what)) this.list.push({ kind, what });
  }

  /** A privacy blur not drawn: its region was covered. Said once, at the first time. */
  blur(drawn: boolean, t: number): void {
    if (drawn || this.blurSaid) return;
    this.blurSaid = true;
    this.add("blur", `${t.toFixed(2)} s`);
    this.warn(`[export] a privacy blur could not be drawn at ${t.toFixed(2)} s; its region is covered instead`);
  }
}
