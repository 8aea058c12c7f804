// The export dialog's remembered choices, and the texts and sizes it offers.
import { exportBitrate, exportQualities, isExportQuality, type ExportQuality, type NativeSize } from "../../export";

export const EXPORT_PREFS_KEY = "pelko.export.prefs";

export type SharpenKey = "off" | "subtle" | "crisp";
export type ExportFps = 30 | 60;

export interface ExportPrefs {
  fps: ExportFps;
  sharpen: SharpenKey;
  quality: ExportQuality;
}

/** The amount each choice hands the export. */
export const sharpenAmounts: Readonly<Record<SharpenKey, number>> = { off: 0, subtle: 0.35, crisp: 0.7 };

export const qualityHints: Readonly<Record<ExportQuality, string>> = {
  good: "Smaller files. Fine for talking-head takes and sharing drafts.",
  high: "The usual pick: text stays crisp, files stay reasonable.",
  ultra: "Everything the encoder can keep. For final cuts and 4K uploads.",
};

export const fpsHints: Readonly<Record<ExportFps, string>> = {
  30: "Half the frames to encode: roughly twice as quick. Fine for anything but fast motion.",
  60: "Smoothest motion. The encoder does twice the work.",
};

export const sharpenHints: Readonly<Record<SharpenKey, string>> = {
  off: "The frame exactly as previewed.",
  subtle: "Lifts text and edges after scaling, no halos.",
  crisp: "Stronger. Best on downscaled or very padded exports.",
};

export const defaultExportPrefs = (): ExportPrefs => ({ fps: 60, sharpen: "subtle", quality: "high" });

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;
const pageStorage = (): Storage | null => (typeof localStorage === "undefined" ? null : localStorage);

const isSharpenKey = (v: unknown): v is SharpenKey =>
  typeof v === "string" && Object.prototype.hasOwnProperty.call(sharpenAmounts, v);

/** The stored choices, each kept only when it is one the dialog offers; anything unreadable gives the defaults. */
export function loadExportPrefs(storage: Storage | null = pageStorage()): ExportPrefs {
  const prefs = defaultExportPrefs();
  try {
    const stored: unknown = JSON.parse(storage?.getItem(EXPORT_PREFS_KEY) ?? "{}");
    if (stored === null || typeof stored !== "object") return prefs;
    const { fps, quality, sharpen } = stored as Record<string, unknown>;
    if (fps === 30 || fps === 60) prefs.fps = fps;
    if (isExportQuality(quality)) prefs.quality = quality;
    if (isSharpenKey(sharpen)) prefs.sharpen = sharpen;
  } catch {
    return defaultExportPrefs();
  }
  return prefs;
}

export function storeExportPrefs(prefs: ExportPrefs, storage: Storage | null = pageStorage()): void {
  try {
    storage?.setItem(EXPORT_PREFS_KEY, JSON.stringify({ fps: prefs.fps, sharpen: prefs.sharpen, quality: prefs.quality }));
  } catch {
    // Not remembered; the export still runs with these choices.
  }
}

export type ResolutionChoice = "native" | "source" | number;

export interface ResolutionOption {
  value: string;
  label: string;
}

const FIXED_HEIGHTS = [720, 1080, 1440, 2160];

/** The picture height u and the native height g the dialog reasons with. */
export function dialogHeights(sourceHeight: number, native: NativeSize): { u: number; g: number; nativeOffered: boolean } {
  const u = Math.max(1, Math.round(sourceHeight));
  const g = Math.max(1, Math.round(native.h));
  return { u, g, nativeOffered: g > u + 8 && native.exact };
}

export function resolutionOptions(sourceHeight: number, native: NativeSize): ResolutionOption[] {
  const { u, g, nativeOffered } = dialogHeights(sourceHeight, native);
  return [
    ...(nativeOffered ? [{ value: "native", label: `Native content — ${g}p (sharpest)` }] : []),
    { value: "source", label: `Source — ${u}p` },
    ...FIXED_HEIGHTS.filter((h) => h < u - 8).map((h) => ({ value: String(h), label: `${h}p` })),
  ];
}

export function resolutionHint(choice: ResolutionChoice, sourceHeight: number, native: NativeSize): string {
  const { u, g } = dialogHeights(sourceHeight, native);
  if (choice === "native") return "Sized so the recording lands pixel-for-pixel inside its padding — nothing is scaled down.";
  if (choice === "source")
    return `Matches the capture, but the padding still shrinks the recording itself to about ${Math.round((u / g) * 100)}%. Native content avoids that.`;
  return `Downscaled from ${u}p. Fine text will soften.`;
}

export function parseResolution(value: string): ResolutionChoice {
  return value === "native" || value === "source" ? value : Number(value);
}

/** The quality's hint with what it costs at the chosen size and rate. */
export function qualityHint(
  quality: ExportQuality,
  choice: ResolutionChoice,
  fps: number,
  sourceHeight: number,
  native: NativeSize,
): string {
  const { u, g } = dialogHeights(sourceHeight, native);
  const m = choice === "native" ? g : choice === "source" ? u : choice;
  const width = Math.round((m * native.w) / Math.max(1, native.h) / 2) * 2;
  const bitrate = exportBitrate(quality, width, m, fps);
  const mbps = Math.round(bitrate / 1_000_000);
  const mbPerMinute = Math.round((bitrate * 60) / 8 / 1_048_576);
  return `${qualityHints[quality]} About ${mbps} Mbps at this size — ${mbPerMinute} MB a minute.`;
}

export const qualityLabel = (q: ExportQuality) => exportQualities[q].label;
