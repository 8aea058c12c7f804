import type { AudioBufferLike } from "./buffers";

export type AudioKind = "mic" | "system";

export const LAYER_LABELS: Record<AudioKind, string> = { mic: "Microphone", system: "System audio" };

/** One loaded sound file of the recording, placed in video time. */
export interface AudioLayer<B extends AudioBufferLike = AudioBuffer> {
  kind: AudioKind;
  label: string;
  /** The WAV file's asset URL. */
  url: string;
  /** Where the first sample sits in video time; negative when it came before the first frame. */
  startVideoSec: number;
  /** Seconds of decoded audio. */
  duration: number;
  enabled: boolean;
  /** 0 to 1.5. */
  volume: number;
  /** 0 to 1; at 0.01 or below the gate is off. */
  gate: number;
  normalize: boolean;
  /** The decoded file. */
  raw: B;
  /** The buffer in use: `raw` until a clean-up produced another. */
  buffer: B;
}

/** A time in recording milliseconds (since the start instant) as video seconds. */
export function recordingMsToVideoSec(meta: { firstFrameOffsetMs: number }, ms: number): number {
  return (ms - meta.firstFrameOffsetMs) / 1000;
}

/** A gate above 0.01 or normalisation on asks for a cleaned buffer. */
export function wantsCleanUp(settings: { gate: number; normalize: boolean }): boolean {
  return settings.gate > 0.01 || settings.normalize;
}
