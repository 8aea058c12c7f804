import type { AudioBufferLike, AudioLayer } from "../media/audio";

/** A loaded microphone layer over `buffer`, as long as it, at video time 0; the test changes the rest. */
export function testLayer<B extends AudioBufferLike>(buffer: B, patch: Partial<AudioLayer<B>> = {}): AudioLayer<B> {
  return {
    kind: "mic",
    label: "Microphone",
    url: "",
    startVideoSec: 0,
    duration: buffer.duration,
    enabled: true,
    volume: 1,
    gate: 0,
    normalize: false,
    raw: buffer,
    buffer,
    ...patch,
  };
}
