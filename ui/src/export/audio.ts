// The export's sound: the enabled layers mixed in source time at 48 kHz stereo, re-timed to the
// edit, and the codec the engine can encode.
import type { AudioBufferLike, MakeBuffer } from "../media/audio";
import type { EditEntry } from "../model/editList";
import { entryFrames, entrySpeed } from "./edit";

export const AUDIO_RATE = 48_000;
export const AUDIO_CHANNELS = 2;
export const AUDIO_BITS_PER_SEC = 192_000;

export interface ExportAudioLayer {
  buffer: AudioBuffer;
  startVideoSec: number;
  /** 0 to 1.5: the export may amplify. */
  volume: number;
}

export interface AudioCodecChoice {
  /** The WebCodecs codec string. */
  codec: "mp4a.40.2" | "opus";
  /** The muxer's name for it. */
  mux: "aac" | "opus";
}

type AudioEncoderClass = Pick<typeof AudioEncoder, "isConfigSupported">;

/** AAC where the engine encodes it, else Opus, else none (the file then has no sound). */
export async function pickAudioCodec(encoder: AudioEncoderClass | undefined): Promise<AudioCodecChoice | null> {
  if (!encoder) return null;
  const choices: AudioCodecChoice[] = [
    { codec: "mp4a.40.2", mux: "aac" },
    { codec: "opus", mux: "opus" },
  ];
  for (const choice of choices) {
    const support = await encoder
      .isConfigSupported({
        codec: choice.codec,
        sampleRate: AUDIO_RATE,
        numberOfChannels: AUDIO_CHANNELS,
        bitrate: AUDIO_BITS_PER_SEC,
      })
      .catch(() => null);
    if (support?.supported) return choice;
  }
  return null;
}

type OfflineContextClass = new (channels: number, length: number, sampleRate: number) => OfflineAudioContext;

/** The layers mixed from trimStart for length seconds, in source time; null without layers. */
export async function mixAudioLayers(
  layers: readonly ExportAudioLayer[],
  trimStart: number,
  length: number,
  Offline?: OfflineContextClass,
): Promise<AudioBuffer | null> {
  if (layers.length === 0) return null;
  Offline ??= OfflineAudioContext;
  const frames = Math.max(1, Math.ceil(length * AUDIO_RATE));
  const context = new Offline(AUDIO_CHANNELS, frames, AUDIO_RATE);
  const mixSeconds = frames / AUDIO_RATE;
  for (const layer of layers) {
    const when = Math.max(0, layer.startVideoSec - trimStart);
    const offset = Math.max(0, trimStart - layer.startVideoSec);
    if (!(offset < layer.buffer.duration && when < mixSeconds)) continue;
    const source = context.createBufferSource();
    source.buffer = layer.buffer;
    const gain = context.createGain();
    gain.gain.value = layer.volume;
    source.connect(gain).connect(context.destination);
    source.start(when, offset);
  }
  return context.startRendering();
}

/**
 * The source-time mix laid out as the edit plays it. Each entry's sound spans exactly its video
 * frames: it starts at the running frame count × r / fps, rounded, so cuts add no drift. A
 * section is silence; a clip at another speed is resampled linearly (it sounds higher when faster).
 */
export function remapAudioToEdit<B extends AudioBufferLike>(
  mix: AudioBufferLike,
  entries: readonly EditEntry[],
  trimStart: number,
  fps: number,
  makeBuffer: MakeBuffer<B>,
): B {
  const r = mix.sampleRate;
  const at = (frames: number) => Math.round((frames * r) / fps);
  const spans: { from: number; to: number; entry: EditEntry }[] = [];
  let frames = 0;
  for (const entry of entries) {
    const n = entryFrames(entry, fps);
    spans.push({ from: at(frames), to: at(frames + n), entry });
    frames += n;
  }
  const total = Math.max(1, at(frames));
  const out = makeBuffer(mix.numberOfChannels, total, r);
  for (let c = 0; c < mix.numberOfChannels; c++) {
    const src = mix.getChannelData(c);
    const dst = out.getChannelData(c);
    for (const { from, to, entry } of spans) {
      if (entry.kind !== "video") continue;
      const x = Math.max(0, (entry.start - trimStart) * r);
      const speed = entrySpeed(entry);
      const count = Math.min(to, total) - from;
      if (Math.abs(speed - 1) <= 1e-6) {
        const start = Math.round(x);
        const piece = src.subarray(Math.min(src.length, start), Math.min(src.length, start + count));
        dst.set(piece, from);
        continue;
      }
      for (let i = 0; i < count; i++) {
        const p = x + i * speed;
        const j = Math.floor(p);
        if (j < 0 || j >= src.length) continue;
        const f = p - j;
        dst[from + i] = j + 1 < src.length ? src[j] * (1 - f) + src[j + 1] * f : src[j];
      }
    }
  }
  return out;
}
