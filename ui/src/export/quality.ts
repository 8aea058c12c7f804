// The export's bit rates and the H.264 levels that can carry them.

export type ExportQuality = "good" | "high" | "ultra";

export interface QualityRow {
  /** Bits per pixel per frame. */
  perPixel: number;
  floorBitsPerSec: number;
  label: string;
}

export const exportQualities: Readonly<Record<ExportQuality, QualityRow>> = {
  good: { perPixel: 0.12, floorBitsPerSec: 8_000_000, label: "Good" },
  high: { perPixel: 0.22, floorBitsPerSec: 12_000_000, label: "High" },
  ultra: { perPixel: 0.36, floorBitsPerSec: 20_000_000, label: "Ultra" },
};

export const QUALITY_KEYS = Object.keys(exportQualities) as ExportQuality[];

export function isExportQuality(v: unknown): v is ExportQuality {
  return typeof v === "string" && Object.prototype.hasOwnProperty.call(exportQualities, v);
}

const MAX_BITS_PER_SEC = 300_000_000;

/** Bits per second asked of the encoder. */
export function exportBitrate(quality: ExportQuality, width: number, height: number, fps: number): number {
  const row = exportQualities[quality] ?? exportQualities.high;
  return Math.min(MAX_BITS_PER_SEC, Math.max(row.floorBitsPerSec, Math.round(width * height * fps * row.perPixel)));
}

export interface H264Level {
  /** The level's byte of the codec string, in hexadecimal. */
  id: string;
  level: number;
  /** Macroblocks per frame. */
  maxFs: number;
  /** Macroblocks per second. */
  maxMbps: number;
  maxBrKbits: number;
}

/** The limits of ITU-T H.264 Table A-1 for the levels an export may need. */
export const h264Levels: readonly H264Level[] = [
  { id: "28", level: 4, maxFs: 8192, maxMbps: 245760, maxBrKbits: 20_000 },
  { id: "2a", level: 4.2, maxFs: 8704, maxMbps: 522240, maxBrKbits: 50_000 },
  { id: "32", level: 5, maxFs: 22080, maxMbps: 589824, maxBrKbits: 135_000 },
  { id: "33", level: 5.1, maxFs: 36864, maxMbps: 983040, maxBrKbits: 240_000 },
  { id: "34", level: 5.2, maxFs: 36864, maxMbps: 2073600, maxBrKbits: 240_000 },
  { id: "3c", level: 6, maxFs: 139264, maxMbps: 4177920, maxBrKbits: 240_000 },
  { id: "3d", level: 6.1, maxFs: 139264, maxMbps: 8355840, maxBrKbits: 480_000 },
  { id: "3e", level: 6.2, maxFs: 139264, maxMbps: 16711680, maxBrKbits: 800_000 },
];

// The bit-rate limits are the High profile's: 1.25 times the table's.
const HIGH_PROFILE_FACTOR = 1.25;

/** The lowest level that holds the stream, and up to two after it (the last level when none holds it). */
export function h264LevelCandidates(width: number, height: number, rate: number, bitsPerSec: number): string[] {
  const frameMbs = Math.ceil(width / 16) * Math.ceil(height / 16);
  const mbsPerSec = frameMbs * rate;
  let first = h264Levels.findIndex(
    (l) => frameMbs <= l.maxFs && mbsPerSec <= l.maxMbps && bitsPerSec <= l.maxBrKbits * 1000 * HIGH_PROFILE_FACTOR,
  );
  if (first < 0) first = h264Levels.length - 1;
  return h264Levels.slice(first, first + 3).map((l) => l.id);
}
