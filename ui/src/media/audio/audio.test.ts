import { describe, expect, it } from "vitest";
import type { AudioBufferLike } from "./buffers";
import { cleanUpAudio } from "./cleanup";
import { recordingMsToVideoSec } from "./layer";
import { buildEditTimeline } from "../../model/editList";
import { waveformPeaks } from "./peaks";
import { wavFloat32Bytes } from "./wav";

class FakeBuffer implements AudioBufferLike {
  readonly channels: Float32Array[];
  constructor(
    readonly numberOfChannels: number,
    readonly length: number,
    readonly sampleRate: number,
  ) {
    this.channels = Array.from({ length: numberOfChannels }, () => new Float32Array(length));
  }
  get duration() {
    return this.length / this.sampleRate;
  }
  getChannelData(channel: number) {
    return this.channels[channel];
  }
}
const make = (n: number, length: number, rate: number) => new FakeBuffer(n, length, rate);
const filled =
  (rate: number, ...channels: ((i: number) => number)[]) =>
  (length: number) => {
    const b = new FakeBuffer(channels.length, length, rate);
    channels.forEach((f, c) => b.channels[c].forEach((_, i) => (b.channels[c][i] = f(i))));
    return b;
  };
const rms = (data: Float32Array, from = 0, to = data.length) => {
  let s = 0;
  for (let i = from; i < to; i++) s += data[i] * data[i];
  return Math.sqrt(s / (to - from));
};

describe("recordingMsToVideoSec", () => {
  it.each([
    ["a microphone 120 ms after the start, first frame at 40 ms", 120, 40, 0.08],
    ["audio that came before the first frame", 10, 40, -0.03],
    ["no offset", 0, 0, 0],
  ])("%s", (_name, ms, firstFrameOffsetMs, sec) => {
    expect(recordingMsToVideoSec({ firstFrameOffsetMs }, ms)).toBeCloseTo(sec, 12);
  });
});

describe("cleanUpAudio", () => {
  const rate = 1000;
  // Quiet hiss everywhere, speech (a loud tone) from 0.5 s to 1.0 s.
  const speech = (i: number) => (i >= 500 && i < 1000 ? 0.5 * Math.sin(i * 0.7) : 0.004 * Math.sin(i * 2.9));
  const withSpeech = filled(rate, speech, (i) => speech(i) * 0.5);

  it("leaves its input untouched and hands back a new buffer of the same shape", () => {
    const input = withSpeech(2000);
    const before = input.channels.map((c) => Float32Array.from(c));
    const out = cleanUpAudio(input, { gate: 0.8, normalize: true }, make);
    expect(out).not.toBe(input);
    expect([out.numberOfChannels, out.length, out.sampleRate]).toEqual([2, 2000, rate]);
    expect(input.channels).toEqual(before);
  });

  it.each([
    ["gate at 0.01, normalize off", { gate: 0.01, normalize: false }],
    ["silence through the gate", { gate: 1, normalize: false }],
    ["silence through normalisation", { gate: 0, normalize: true }],
    ["silence through both", { gate: 0.5, normalize: true }],
  ])("changes nothing: %s", (name, options) => {
    const input = name.startsWith("silence") ? new FakeBuffer(1, 3000, rate) : withSpeech(2000);
    const out = cleanUpAudio(input, options, make);
    expect(out.channels).toEqual(input.channels);
  });

  it("the gate silences hiss far from speech, keeps speech and opens ahead of it", () => {
    const out = cleanUpAudio(withSpeech(2000), { gate: 0.5, normalize: false }, make);
    const [left] = out.channels;
    expect(rms(left, 0, 300)).toBeLessThan(1e-4);
    expect(rms(left, 600, 900)).toBeCloseTo(rms(withSpeech(2000).channels[0], 600, 900), 3);
    // 60 ms of look-ahead: the 10 ms window just before speech is already open.
    const ahead = cleanUpAudio(filled(rate, (i) => (i >= 500 ? 0.5 : 0.004))(1000), { gate: 0.5, normalize: false }, make);
    expect(Math.abs(ahead.channels[0][495])).toBeGreaterThan(0.002);
    expect(Math.abs(ahead.channels[0][400])).toBeLessThan(1e-4);
  });

  it.each([
    // RMS 0.01 and peak 0.2: min(12, 4.75, 8).
    ["quiet speech", 0.01, 0.2, 4.75],
    ["a loud peak limits the gain", 0.05, 0.95, 1],
    ["very quiet audio is capped at 8", 0.001, 0.01, 8],
    ["a gain of 1.005 is left alone", 0.12 / 1.005, 0.5, 1],
    ["a gain of 0.995 is left alone", 0.12 / 0.995, 0.5, 1],
  ])("normalisation: %s", (_name, targetRms, peak, gain) => {
    // One spike of `peak`, the rest a square wave that gives the whole the wanted RMS.
    const n = 10_000;
    const rest = Math.sqrt((targetRms * targetRms * n - peak * peak) / (n - 1));
    const input = filled(rate, (i) => (i === 0 ? peak : i % 2 ? rest : -rest))(n);
    const out = cleanUpAudio(input, { gate: 0, normalize: true }, make);
    expect(out.channels[0][0]).toBeCloseTo(peak * gain, 5);
    expect(out.channels[0][7]).toBeCloseTo(input.channels[0][7] * gain, 5);
  });
});

describe("wavFloat32Bytes", () => {
  it("writes the 44-byte float header and interleaves frame by frame", () => {
    const b = filled(
      48000,
      (i) => i + 0.5,
      (i) => -i,
    )(3);
    const bytes = wavFloat32Bytes(b);
    const view = new DataView(bytes.buffer);
    const text = (at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));
    expect(bytes.length).toBe(44 + 3 * 2 * 4);
    expect([text(0), text(8), text(12), text(36)]).toEqual(["RIFF", "WAVE", "fmt ", "data"]);
    expect(view.getUint32(4, true)).toBe(bytes.length - 8);
    expect(
      [16, 20, 22, 24, 28, 32, 34, 40].map((at, k) =>
        k === 0 || k === 3 || k === 4 || k === 7 ? view.getUint32(at, true) : view.getUint16(at, true),
      ),
    ).toEqual([16, 3, 2, 48000, 48000 * 2 * 4, 8, 32, 24]);
    const samples = Array.from({ length: 6 }, (_, k) => view.getFloat32(44 + 4 * k, true));
    expect(samples).toEqual([0.5, -0, 1.5, -1, 2.5, -2]);
  });
});

describe("waveformPeaks", () => {
  // Counts the reads of channel 0.
  function counted(length: number, rate: number, spikeAt: number[]) {
    const data = new Float32Array(length);
    for (const i of spikeAt) data[i] = -0.9;
    let reads = 0;
    const proxy = new Proxy(data, {
      get(target, key) {
        if (typeof key === "string" && /^\d+$/.test(key)) reads++;
        const value = Reflect.get(target, key);
        return typeof value === "function" ? value.bind(target) : value;
      },
    });
    const buffer: AudioBufferLike = {
      numberOfChannels: 1,
      length,
      sampleRate: rate,
      duration: length / rate,
      getChannelData: () => proxy,
    };
    return { buffer, reads: () => reads };
  }

  it("reads about 64 frames a bin of a long layer and finds a peak it reads", () => {
    const rate = 48000;
    const { buffer, reads } = counted(60 * rate, rate, [0, 3600 * 400]);
    const peaks = waveformPeaks(buffer, 0, buildEditTimeline([{ start: 0, end: 60 }]), 0, 60, 800);
    expect(peaks).toHaveLength(800);
    expect(reads() / 800).toBeLessThanOrEqual(66);
    expect(peaks[0]).toBeCloseTo(0.9, 6);
    expect(peaks[400]).toBeCloseTo(0.9, 6);
    expect(peaks[1]).toBe(0);
  });

  it("places the layer by its start and the edit's mapping; bins outside the file are 0", () => {
    const rate = 100;
    const { buffer } = counted(100, rate, [50]);
    // Output second s shows source second s + 1; the layer starts at 1.2 s of video.
    const peaks = waveformPeaks(buffer, 1.2, buildEditTimeline([{ start: 1, end: 5 }]), 0, 4, 4);
    // Bin 0: source 1..2 → layer -0.2..0.8 holds frame 50; bin 1: layer 0.8..1.8, past its 1 s length but frames 80..99; bins 2, 3: nothing.
    expect(peaks).toEqual([expect.closeTo(0.9, 6), 0, 0, 0]);
  });
});
