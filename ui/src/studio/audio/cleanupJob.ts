// The editor's audio clean-up: each change of a layer's gate or normalisation schedules its
// clean-up 350 ms later, so dragging the gate slider does not recompute the whole recording on
// every step. Only the newest setting per layer is applied, and only while the layer still has it.
import {
  cleanUpAudio,
  encodeWavFloat32,
  wantsCleanUp,
  type AudioBufferLike,
  type AudioKind,
  type AudioLayer,
  type CleanUpOptions,
} from "../../media/audio";

const WAIT_MS = 350;

/** The audio element of a layer, as far as the clean-up swaps its source. */
export interface LayerElement {
  src: string;
  currentTime: number;
}

/** Where the clean-up reads the layers as they are now and puts its results. */
export interface CleanupTarget<B extends AudioBufferLike> {
  layers(): readonly AudioLayer<B>[];
  apply(kind: AudioKind, buffer: B): void;
  element(kind: AudioKind): LayerElement | null;
}

export interface CleanupPlatform<B extends AudioBufferLike> {
  cleanUp(raw: B, options: CleanUpOptions): B;
  encode(buffer: B): Blob;
  createObjectURL(blob: Blob): string;
  revokeObjectURL(url: string): void;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const pageCleanupPlatform: CleanupPlatform<AudioBuffer> = {
  cleanUp: (raw, options) => cleanUpAudio(raw, options),
  encode: encodeWavFloat32,
  createObjectURL: (blob) => URL.createObjectURL(blob),
  revokeObjectURL: (url) => URL.revokeObjectURL(url),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface AudioCleanup<B extends AudioBufferLike> {
  /** Call on every change of the layers' kinds, gates or normalisation. */
  update(layers: readonly AudioLayer<B>[]): void;
  /** Stops waiting jobs and revokes the object URLs it made. */
  dispose(): void;
}

export function createAudioCleanup<B extends AudioBufferLike = AudioBuffer>(
  target: CleanupTarget<B>,
  platform: CleanupPlatform<B> = pageCleanupPlatform as unknown as CleanupPlatform<B>,
): AudioCleanup<B> {
  const versions = new Map<AudioKind, number>();
  const timers = new Map<AudioKind, unknown>();
  const urls = new Map<AudioKind, string>();

  const run = (kind: AudioKind, version: number, options: CleanUpOptions) => {
    timers.delete(kind);
    if (versions.get(kind) !== version) return;
    const layer = target.layers().find((l) => l.kind === kind);
    if (!layer) return;
    const on = wantsCleanUp(options);
    const buffer = on ? platform.cleanUp(layer.raw, options) : layer.raw;
    const now = target.layers().find((l) => l.kind === kind);
    if (!now || now.gate !== options.gate || now.normalize !== options.normalize) return;
    target.apply(kind, buffer);
    const element = target.element(kind);
    const previous = urls.get(kind);
    urls.delete(kind);
    if (element) {
      const position = element.currentTime;
      if (on) {
        const url = platform.createObjectURL(platform.encode(buffer));
        urls.set(kind, url);
        element.src = url;
      } else {
        element.src = now.url;
      }
      element.currentTime = position;
    }
    if (previous) platform.revokeObjectURL(previous);
  };

  return {
    update(layers) {
      for (const layer of layers) {
        const processed = layer.buffer !== layer.raw;
        if (!wantsCleanUp(layer) && !processed) continue;
        const version = (versions.get(layer.kind) ?? 0) + 1;
        versions.set(layer.kind, version);
        const waiting = timers.get(layer.kind);
        if (waiting !== undefined) platform.clearTimeout(waiting);
        const options = { gate: layer.gate, normalize: layer.normalize };
        timers.set(
          layer.kind,
          platform.setTimeout(() => run(layer.kind, version, options), WAIT_MS),
        );
      }
    },
    dispose() {
      for (const handle of timers.values()) platform.clearTimeout(handle);
      timers.clear();
      for (const url of urls.values()) platform.revokeObjectURL(url);
      urls.clear();
    },
  };
}
