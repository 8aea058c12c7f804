// The H.264 encoder configurations an export tries, best first. Older engines encode only
// Constrained Baseline in software, so those come last.
import { h264LevelCandidates } from "./quality";

export interface EncoderCandidate {
  config: VideoEncoderConfig;
  hardware: boolean;
  note: string;
}

export interface BaseVideoConfig {
  width: number;
  height: number;
  bitrate: number;
  fps: number;
}

const HIGH = "6400";
const MAIN = "4d00";
const CONSTRAINED_BASELINE = "42e0";

export function encoderCandidates({ width, height, bitrate, fps }: BaseVideoConfig): EncoderCandidate[] {
  // Annex B: the MP4's avcC is built from the stream's own SPS and PPS (see avc.ts).
  const base = { width, height, bitrate, avc: { format: "annexb" as const } };
  // Frames and timestamps stay at fps even when the rate control is told half of it, so the
  // levels are chosen for fps.
  const levels = h264LevelCandidates(width, height, fps, bitrate);
  const out: EncoderCandidate[] = [];
  for (const rate of fps > 30 ? [fps, fps / 2] : [fps]) {
    for (const profile of [HIGH, MAIN]) {
      for (const level of levels) {
        out.push({
          config: {
            ...base,
            codec: `avc1.${profile}${level}`,
            framerate: rate,
            latencyMode: "quality",
            hardwareAcceleration: "prefer-hardware",
          },
          hardware: true,
          note: rate === fps ? "hardware encoder" : `hardware encoder (rate control at ${rate} fps)`,
        });
      }
    }
  }
  // "quality", not "realtime": a real-time software encoder may drop frames to keep up.
  for (const [profile, note] of [
    [HIGH, "software encoder"],
    [MAIN, "software encoder"],
    [CONSTRAINED_BASELINE, "software encoder (Constrained Baseline)"],
  ] as const) {
    for (const level of levels) {
      out.push({
        config: { ...base, codec: `avc1.${profile}${level}`, framerate: fps, latencyMode: "quality" },
        hardware: false,
        note,
      });
    }
  }
  return out;
}

export type ConfigQuery = (config: VideoEncoderConfig) => Promise<VideoEncoderSupport>;

/** The first candidate the engine supports; a rejected query counts as unsupported. */
export async function chooseEncoder(candidates: readonly EncoderCandidate[], query: ConfigQuery): Promise<EncoderCandidate> {
  for (const candidate of candidates) {
    const support = await query(candidate.config).catch(() => null);
    if (support?.supported) return candidate;
  }
  throw new Error("No supported H.264 encoder configuration found.");
}
