import type { RecordingEntry } from "../bridge/types";

/** A listed recording started at `startedAtMs`, with whatever the test changes. */
export function recordingEntry(startedAtMs: number, extra: Partial<RecordingEntry> = {}): RecordingEntry {
  const id = `rec-${startedAtMs}`;
  return {
    id,
    videoFile: `${id}.mp4`,
    width: 1920,
    height: 1080,
    fps: 60,
    monitor: { x: 0, y: 0, width: 1920, height: 1080 },
    captureKind: "monitor",
    crop: null,
    mic: null,
    systemAudio: null,
    pauses: [],
    startedAtMs,
    durationMs: 10_000,
    firstFrameOffsetMs: 30,
    sizeBytes: 5 * 1024 * 1024,
    ...extra,
  };
}
