// The recording's sound files as audio layers, and the webcam's place in video time.
import { readRecordingText } from "../../bridge/commands";
import { recordingFileUrl } from "../../bridge/assets";
import type { AudioTrack, RecordingMeta } from "../../bridge/types";
import { LAYER_LABELS, recordingMsToVideoSec, type AudioBufferLike, type AudioKind, type AudioLayer } from "../../media/audio";

/** How a layer's file is read and decoded; tests put fakes in its place. */
export interface AudioLoading<B> {
  fetch: typeof fetch;
  decode(bytes: ArrayBuffer): Promise<B>;
}

async function decodeInContext(bytes: ArrayBuffer): Promise<AudioBuffer> {
  const context = new AudioContext();
  try {
    return await context.decodeAudioData(bytes);
  } finally {
    void context.close().catch(() => {});
  }
}

export const pageAudioLoading: AudioLoading<AudioBuffer> = {
  fetch: (input, init) => fetch(input, init),
  decode: decodeInContext,
};

/** The sound file at url decoded; fails with a plain message. */
export async function decodeSound<B>(url: string, loading: AudioLoading<B>): Promise<B> {
  const response = await loading.fetch(url);
  if (!response.ok) throw new Error(`could not read ${url} (${response.status})`);
  return loading.decode(await response.arrayBuffer());
}

/** The layer of one sound file, or null (logged) when it cannot be fetched or decoded. */
export async function loadAudioLayer<B extends AudioBufferLike = AudioBuffer>(
  meta: Pick<RecordingMeta, "firstFrameOffsetMs">,
  dir: string,
  track: AudioTrack,
  kind: AudioKind,
  loading: AudioLoading<B> = pageAudioLoading as unknown as AudioLoading<B>,
): Promise<AudioLayer<B> | null> {
  try {
    const url = recordingFileUrl(dir, track.file);
    const buffer = await decodeSound(url, loading);
    return {
      kind,
      label: LAYER_LABELS[kind],
      url,
      startVideoSec: recordingMsToVideoSec(meta, track.offsetMs),
      duration: buffer.duration,
      enabled: true,
      volume: 1,
      buffer,
      raw: buffer,
      gate: 0,
      normalize: false,
    };
  } catch (error) {
    console.warn(`failed to load ${kind} layer`, error);
    return null;
  }
}

/** Where the webcam video starts in video time, from its timing file; null without a usable one. */
export async function loadWebcamTiming(
  meta: Pick<RecordingMeta, "id" | "startedAtMs" | "firstFrameOffsetMs">,
  read: (name: string) => Promise<string | null> = readRecordingText,
): Promise<{ startVideoSec: number } | null> {
  const text = await read(`${meta.id}.webcam.json`);
  if (text === null) return null;
  try {
    const startEpochMs: unknown = (JSON.parse(text) as { startEpochMs?: unknown } | null)?.startEpochMs;
    if (typeof startEpochMs !== "number" || !Number.isFinite(startEpochMs)) return null;
    return { startVideoSec: (startEpochMs - meta.startedAtMs - meta.firstFrameOffsetMs) / 1000 };
  } catch {
    return null;
  }
}
