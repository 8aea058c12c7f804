import { describe, expect, it } from "vitest";
import { AHEAD_FRAMES, SeekWindow, WINDOW_FRAMES, type CodedSample } from "./seekWindow";

const FPS = 30;
const GOP = 60;

/** 10 s at 30 fps with a key frame every 2 s, 100 bytes a sample. */
const samples: CodedSample[] = Array.from({ length: 300 }, (_, i) => ({
  cts: i / FPS,
  end: (i + 1) / FPS,
  offset: 1000 + i * 100,
  size: 100,
  key: i % GOP === 0,
}));

interface FakeFrame {
  timestamp: number;
  duration: number;
  closed: boolean;
  close(): void;
}

/**
 * A decoder that answers each chunk with a frame on flush (or, `streaming`, as soon as it is
 * given), needs a key frame first and after each flush, and the frames it made.
 */
function fakes({ idleMs = 0, streaming = false, runFrames = Number.POSITIVE_INFINITY } = {}) {
  const frames: FakeFrame[] = [];
  const decoded: { type: string; timestamp: number; bytes: number[] }[][] = [];
  const reads: [number, number][] = [];
  /** Every chunk given to a decoder: "key <µs>" or "<µs>". */
  const fed: string[] = [];
  let queued = 0;
  class FakeDecoder {
    state = "unconfigured";
    /** Chunks not yet decoded: the fake decodes each as it comes. */
    decodeQueueSize = 0;
    private queue: { type: string; timestamp: number; duration: number; data: Uint8Array }[] = [];
    constructor(private readonly init: { output(frame: FakeFrame): void }) {}
    configure() {
      this.state = "configured";
    }
    private needsKey = true;
    decode(chunk: { type: string; timestamp: number; duration: number; data: Uint8Array }) {
      if (this.needsKey && chunk.type !== "key") throw new Error("a key frame is required");
      this.needsKey = false;
      this.queue.push(chunk);
      fed.push(chunk.type === "key" ? `key ${chunk.timestamp}` : `${chunk.timestamp}`);
      queued = this.queue.length;
      if (streaming) void Promise.resolve().then(() => this.state !== "closed" && this.emit());
    }
    async flush() {
      await Promise.resolve();
      // As the page's decoder: a close drops what it holds and fails the flush.
      if (this.state === "closed") throw new DOMException("Aborted due to close()", "AbortError");
      this.needsKey = true;
      queued = 0;
      this.emit();
    }
    private emit() {
      if (this.queue.length === 0) return;
      decoded.push(this.queue.map((c) => ({ type: c.type, timestamp: c.timestamp, bytes: [...c.data.subarray(0, 2)] })));
      for (const c of this.queue.splice(0)) {
        const frame: FakeFrame = {
          timestamp: c.timestamp,
          duration: c.duration,
          closed: false,
          close() {
            this.closed = true;
          },
        };
        frames.push(frame);
        this.init.output(frame);
      }
    }
    close() {
      this.state = "closed";
    }
  }
  class FakeChunk {
    constructor(init: object) {
      Object.assign(this, init);
    }
  }
  const platform = {
    VideoDecoder: FakeDecoder as unknown as typeof VideoDecoder,
    EncodedVideoChunk: FakeChunk as unknown as typeof EncodedVideoChunk,
  };
  let failRead = false;
  // Each byte names its sample (offset / 100 - 10) modulo 256, so the test sees which bytes each chunk got.
  const read = async (from: number, to: number) => {
    reads.push([from, to]);
    await Promise.resolve();
    if (failRead) throw new Error("could not read the recording (500)");
    return Uint8Array.from({ length: to - from }, (_, k) => (Math.floor((from + k) / 100) - 10) & 0xff);
  };
  const window = new SeekWindow(samples, { codec: "avc1.64002a" }, read, platform, { idleMs, runFrames });
  const live = () => frames.filter((f) => !f.closed).length;
  const settle = async () => {
    for (let i = 0; i < 20 && window.busy; i++) await new Promise((resolve) => setTimeout(resolve, idleMs));
  };
  return { window, frames, decoded, reads, fed, live, settle, queued: () => queued, failReads: () => (failRead = true) };
}

const frameIndex = (frame: VideoFrame | null) => (frame ? Math.round((frame.timestamp / 1e6) * FPS) : null);

describe("SeekWindow", () => {
  it("decodes a seek from the key frame before it, a few frames past it, and holds the frame at the time", async () => {
    const f = fakes();
    f.window.seek(100.5 / FPS);
    expect(f.window.frameAt(100.5 / FPS)).toBeNull();
    await f.settle();
    expect(frameIndex(f.window.frameAt(100.5 / FPS))).toBe(100);
    // One read and one decode: samples 60 (the key frame) to 100 + AHEAD.
    expect(f.reads).toEqual([[1000 + 60 * 100, 1000 + (101 + AHEAD_FRAMES) * 100]]);
    const run = f.decoded[0];
    expect(run.map((c) => c.type)).toEqual(["key", ...Array<string>(100 + AHEAD_FRAMES - 60).fill("delta")]);
    // Each chunk got its own sample's bytes.
    expect(run.every((c, k) => c.bytes[0] === 60 + k && c.bytes[1] === 60 + k)).toBe(true);
    // The bound holds, and every frame not held was closed.
    expect(f.window.size).toBe(WINDOW_FRAMES);
    expect(f.live()).toBe(WINDOW_FRAMES);
  });

  it.each([
    ["a step forward", 101],
    ["ten steps forward", 100 + AHEAD_FRAMES],
    ["a step back", 99],
    ["ten steps back", 90],
  ])("serves %s from the window without decoding again", async (_name, index) => {
    const f = fakes();
    f.window.seek(100 / FPS);
    await f.settle();
    f.window.seek(index / FPS);
    expect(frameIndex(f.window.frameAt(index / FPS))).toBe(index);
    expect(f.window.busy).toBe(false);
    expect(f.window.decodes).toBe(1);
  });

  it("after a jump outside the window decodes from the new key frame and closes the frames left behind", async () => {
    const f = fakes();
    f.window.seek(100 / FPS);
    await f.settle();
    f.window.seek(250 / FPS);
    expect(f.window.frameAt(250 / FPS)).toBeNull();
    await f.settle();
    expect(frameIndex(f.window.frameAt(250 / FPS))).toBe(250);
    expect(f.decoded[1][0]).toMatchObject({ type: "key", timestamp: Math.round((240 / FPS) * 1e6) });
    expect(f.window.frameAt(100 / FPS)).toBeNull();
    expect(f.window.size).toBeLessThanOrEqual(WINDOW_FRAMES);
    expect(f.live()).toBe(f.window.size);
    // The frames kept lean forward of the playhead.
    const held = Array.from({ length: 300 }, (_, i) => i).filter((i) => f.window.frameAt(i / FPS) !== null);
    expect(Math.max(...held)).toBe(250 + AHEAD_FRAMES);
    expect(held.filter((i) => i < 250).length).toBeLessThan(2 * AHEAD_FRAMES + 1);
  });

  it("while a decode runs, only the latest ask waits, and is decoded after it", async () => {
    const f = fakes();
    f.window.seek(10 / FPS);
    f.window.seek(130 / FPS);
    f.window.seek(200 / FPS);
    f.window.seek(15 / FPS);
    // The last ask is one the running decode brings: nothing waits.
    await f.settle();
    expect(f.window.decodes).toBe(1);
    expect(frameIndex(f.window.frameAt(15 / FPS))).toBe(15);
    f.window.seek(130 / FPS);
    f.window.seek(200 / FPS);
    await f.settle();
    expect(f.window.decodes).toBe(3);
    expect(frameIndex(f.window.frameAt(200 / FPS))).toBe(200);
    // Each run from its own key frame: 200 lies in another run of frames than 130.
    expect(f.fed.filter((c) => c.startsWith("key"))).toEqual([0, 120, 180].map((i) => `key ${Math.round((i / FPS) * 1e6)}`));
  });

  it("offers the held frame nearest a time the decoder has not reached, however far off", async () => {
    const f = fakes();
    expect(f.window.nearest(50 / FPS)).toBeNull();
    f.window.seek(120 / FPS);
    await f.settle();
    for (const index of [125, 140, 150]) f.window.seek(index / FPS);
    expect(f.window.frameAt(150 / FPS)).toBeNull();
    expect(frameIndex(f.window.nearest(150 / FPS))).toBe(120 + AHEAD_FRAMES);
    expect(frameIndex(f.window.nearest(200 / FPS))).toBe(120 + AHEAD_FRAMES);
    // Behind the frames held, the earliest of them.
    expect(frameIndex(f.window.nearest(10 / FPS))).toBeLessThanOrEqual(120);
    await f.settle();
    expect(frameIndex(f.window.nearest(150 / FPS))).toBe(150);
  });

  it("a release closes every frame and forgets what waits, and the next seek decodes anew", async () => {
    const f = fakes();
    f.window.seek(100 / FPS);
    await f.settle();
    f.window.seek(200 / FPS);
    f.window.seek(260 / FPS);
    // The decode of 200 is running and 260 waits: both are let go.
    f.window.release();
    expect(f.live()).toBe(0);
    expect(f.window.size).toBe(0);
    await f.settle();
    expect(f.window.failed).toBe(false);
    expect(f.window.busy).toBe(false);
    expect(f.window.decodes).toBe(2);
    expect(f.live()).toBe(0);
    f.window.seek(100 / FPS);
    await f.settle();
    expect(frameIndex(f.window.frameAt(100 / FPS))).toBe(100);
    expect(f.window.decodes).toBe(3);
  });

  it("a release while the decoder works on a seek keeps none of its frames and is no failure", async () => {
    const f = fakes();
    f.window.seek(200 / FPS);
    for (let i = 0; i < 20 && f.queued() === 0; i++) await Promise.resolve();
    expect(f.queued()).toBeGreaterThan(0);
    f.window.release();
    await f.settle();
    expect(f.window.failed).toBe(false);
    expect(f.window.size).toBe(0);
    expect(f.live()).toBe(0);
  });

  it("a drag on through one run of frames gives the decoder each frame once, from one key frame", async () => {
    const f = fakes({ idleMs: 20, streaming: true });
    for (const index of [62, 70, 75, 90, 100]) {
      f.window.seek(index / FPS);
      // The next move comes before the decoder has been idle long enough to be flushed.
      for (let i = 0; i < 5; i++) await Promise.resolve();
      expect(frameIndex(f.window.frameAt(index / FPS)), `frame ${index}`).toBe(index);
    }
    const us = (i: number) => `${Math.round((i / FPS) * 1e6)}`;
    // 90 and its frames ahead bring 100 too.
    const run = Array.from({ length: 100 - 60 + 1 }, (_, k) => (k === 0 ? `key ${us(60)}` : us(60 + k)));
    expect(f.fed).toEqual(run);
    // A step back in the same run starts again from its key frame.
    f.window.seek(65 / FPS);
    await f.settle();
    expect(f.fed.filter((c) => c.startsWith("key"))).toEqual([`key ${us(60)}`, `key ${us(60)}`]);
  });

  it("once no seek comes for a while, flushes, and the next seek starts again from a key frame", async () => {
    const f = fakes({ idleMs: 20 });
    f.window.seek(62 / FPS);
    // The fake gives frames only on a flush: the frame lands once the decoder has been idle.
    for (let i = 0; i < 5; i++) await Promise.resolve();
    expect(f.window.frameAt(62 / FPS)).toBeNull();
    await f.settle();
    expect(frameIndex(f.window.frameAt(62 / FPS))).toBe(62);
    f.window.seek(90 / FPS);
    await f.settle();
    expect(frameIndex(f.window.frameAt(90 / FPS))).toBe(90);
    expect(f.fed.filter((c) => c.startsWith("key"))).toHaveLength(2);
  });

  it("gives the decoder at most a run of frames at once, then goes on toward the latest ask", async () => {
    const f = fakes({ idleMs: 20, streaming: true, runFrames: 12 });
    const us = (i: number) => `${Math.round((i / FPS) * 1e6)}`;
    f.window.seek(100 / FPS);
    await f.settle();
    // From 60 a dozen at a time, until a run reaches 100, from the one key frame.
    expect(frameIndex(f.window.frameAt(100 / FPS))).toBe(100);
    expect(f.reads).toHaveLength(Math.ceil((100 - 60 + 1) / 12));
    expect(f.fed.filter((c) => c.startsWith("key"))).toEqual([`key ${us(60)}`]);
    // A drag that has left this run of frames while a dozen are decoded: on from the key frame before it.
    f.fed.length = 0;
    f.window.seek(130 / FPS);
    f.window.seek(250 / FPS);
    await f.settle();
    expect(frameIndex(f.window.frameAt(250 / FPS))).toBe(250);
    expect(f.fed.filter((c) => c.startsWith("key"))).toEqual([`key ${us(120)}`, `key ${us(240)}`]);
    expect(f.fed.length).toBeLessThanOrEqual(12 + 250 + AHEAD_FRAMES - 240 + 1);
  });

  it("tells its listeners when the frame at the playhead lands", async () => {
    const f = fakes();
    let heard = 0;
    f.window.onFrame(() => heard++);
    f.window.seek(70 / FPS);
    await f.settle();
    expect(heard).toBeGreaterThan(0);
  });

  it("gives up on a failed read, so the element is drawn instead", async () => {
    const f = fakes();
    f.failReads();
    f.window.seek(100 / FPS);
    await f.settle();
    expect(f.window.failed).toBe(true);
    expect(f.window.busy).toBe(false);
    expect(f.window.frameAt(100 / FPS)).toBeNull();
  });

  it("closes every frame it holds when closed", async () => {
    const f = fakes();
    f.window.seek(100 / FPS);
    await f.settle();
    f.window.close();
    expect(f.live()).toBe(0);
    expect(f.window.failed).toBe(true);
  });
});
