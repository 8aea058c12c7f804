import { describe, expect, it } from "vitest";
import type { AudioBufferLike, MakeBuffer } from "../media/audio";
import type { EditEntry } from "../model/editList";
import { sectionDefaults } from "../model/elements/section";
import { pickAudioCodec, remapAudioToEdit } from "./audio";

const R = 48_000;

function buffer(channels: Float32Array[], sampleRate = R): AudioBufferLike {
  return {
    numberOfChannels: channels.length,
    length: channels[0].length,
    sampleRate,
    duration: channels[0].length / sampleRate,
    getChannelData: (c) => channels[c],
  };
}
const make: MakeBuffer<AudioBufferLike> = (n, length, rate) =>
  buffer(
    Array.from({ length: n }, () => new Float32Array(length)),
    rate,
  );

// Sample i of channel c holds i + c / 2 (exact in 32-bit float up to 2^24).
function ramp(seconds: number): AudioBufferLike {
  const n = Math.round(seconds * R);
  return buffer([0, 1].map((c) => Float32Array.from({ length: n }, (_, i) => i + c / 2)));
}

const video = (start: number, end: number, speed = 1): EditEntry => ({ kind: "video", start, end, speed });
const section = (duration: number): EditEntry => ({ kind: "insert", insert: { ...sectionDefaults(), id: "s1", duration } });

describe("remapAudioToEdit", () => {
  it("the whole recording at speed 1 keeps the mix", () => {
    const mix = ramp(10);
    const out = remapAudioToEdit(mix, [video(0, 10)], 0, 30, make);
    expect(out.length).toBe(480_000);
    for (const c of [0, 1]) {
      const [a, b] = [out.getChannelData(c), mix.getChannelData(c)];
      expect(a.every((v, i) => v === b[i])).toBe(true);
    }
  });

  it("a 1 s cut shortens the sound by 48,000 samples and joins the two sides", () => {
    const out = remapAudioToEdit(ramp(10), [video(0, 4), video(5, 10)], 0, 30, make);
    expect(out.length).toBe(432_000);
    const left = out.getChannelData(0);
    expect([left[191_999], left[192_000], left[431_999]]).toEqual([191_999, 240_000, 479_999]);
  });

  it("a 3 s section between clips is 3 s of silence; the trim start shifts the reading", () => {
    const out = remapAudioToEdit(ramp(10), [video(2, 4), section(3), video(4, 6)], 2, 30, make);
    expect(out.length).toBe(7 * R);
    const left = out.getChannelData(0);
    expect(left[0]).toBe(0);
    expect(left[2 * R - 1]).toBe(2 * R - 1);
    expect(left.subarray(2 * R, 5 * R).every((v) => v === 0)).toBe(true);
    expect(left[5 * R]).toBe(2 * R);
  });

  it("a clip at 2x of 10 s gives 240,000 samples read every second sample", () => {
    const out = remapAudioToEdit(ramp(10), [video(0, 10, 2)], 0, 30, make);
    expect(out.length).toBe(240_000);
    const right = out.getChannelData(1);
    expect([right[0], right[1], right[239_999]]).toEqual([0.5, 2.5, 479_998.5]);
  });

  it("an in-between speed interpolates; the last sample of the mix stands alone", () => {
    const out = remapAudioToEdit(ramp(1), [video(0, 1, 1.5)], 0, 30, make);
    const left = out.getChannelData(0);
    expect(left[1]).toBeCloseTo(1.5, 5);
    expect(left[3]).toBeCloseTo(4.5, 5);
    // 0.666… s at 30 fps: 20 frames, 32,000 samples, the last reading 47,998.5.
    expect(out.length).toBe(32_000);
    expect(left[31_999]).toBeCloseTo(47_998.5, 3);
  });

  it("ten 1.02 s clips at 30 fps span their 300 frames exactly: 480,000 samples, entry k from k × 48,000", () => {
    const entries = Array.from({ length: 10 }, (_, k) => video(2 * k, 2 * k + 1.02));
    const out = remapAudioToEdit(ramp(20), entries, 0, 30, make);
    expect(out.length).toBe(480_000);
    const left = out.getChannelData(0);
    for (let k = 0; k < 10; k++) {
      expect(left[k * R]).toBe(2 * k * R);
      expect(left[k * R + R - 1]).toBe(2 * k * R + R - 1);
    }
  });
});

describe("pickAudioCodec", () => {
  const encoder = (supported: (codec: string) => boolean | "throw") => ({
    isConfigSupported: async (c: AudioEncoderConfig) => {
      const answer = supported(c.codec);
      if (answer === "throw") throw new Error("not here");
      expect(c).toMatchObject({ sampleRate: 48_000, numberOfChannels: 2, bitrate: 192_000 });
      return { supported: answer };
    },
  });

  it.each([
    ["AAC where it is supported", () => true, { codec: "mp4a.40.2", mux: "aac" }],
    ["Opus when AAC is not (both engines here)", (c: string) => c === "opus", { codec: "opus", mux: "opus" }],
    ["Opus when the AAC query rejects", (c: string) => (c === "opus" ? true : "throw"), { codec: "opus", mux: "opus" }],
    ["none when neither is", () => false, null],
  ] as const)("%s", async (_, supported, want) => {
    expect(await pickAudioCodec(encoder(supported))).toEqual(want);
  });

  it("none without an AudioEncoder", async () => {
    expect(await pickAudioCodec(undefined)).toBeNull();
  });
});
