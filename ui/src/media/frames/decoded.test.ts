import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DecodedFrameSource, FRAME_DEADLINE_MS, type PacketRun, type PacketSource } from "./decoded";
import type { DecodePlatform } from "./types";

const FPS = 10;
const FRAMES = 50;

// Frames with a count of those still open; a decoder that gives a frame per chunk, up to `gives`.
let open = 0;
let decoded: number[] = [];
function fakeFrame(timestamp: number) {
  open++;
  let closed = false;
  return {
    timestamp,
    duration: 1e6 / FPS,
    close: () => {
      if (!closed) open--;
      closed = true;
    },
  } as unknown as VideoFrame;
}

function decoderGiving(gives: number) {
  return class {
    state: CodecState = "unconfigured";
    ondequeue = null;
    // A stalled decoder keeps what it was given queued.
    get decodeQueueSize() {
      return Math.max(0, decoded.length - gives);
    }
    constructor(private readonly init: VideoDecoderInit) {}
    addEventListener() {}
    configure() {
      this.state = "configured";
    }
    decode(chunk: EncodedVideoChunk) {
      decoded.push(chunk.timestamp);
      if (decoded.length > gives) return;
      queueMicrotask(() => this.state === "configured" && this.init.output(fakeFrame(chunk.timestamp)));
    }
    flush() {
      return Promise.resolve();
    }
    close() {
      this.state = "closed";
    }
  } as unknown as typeof VideoDecoder;
}

// Packets of a 5 s, 10 fps video with a key frame every 10; `from` never answers when `hang`.
function packets(hang = false): PacketSource & { runs: number } {
  const source = {
    width: 320,
    height: 240,
    duration: FRAMES / FPS,
    frameDur: 1 / FPS,
    config: { codec: "vp8" },
    runs: 0,
    async from(t: number): Promise<PacketRun> {
      source.runs++;
      if (hang) await new Promise(() => {});
      let i = Math.floor((t * FPS) / 10) * 10;
      return {
        next: async () => (i < FRAMES ? ({ timestamp: (i++ * 1e6) / FPS } as EncodedVideoChunk) : null),
        stop: () => {},
      };
    },
    close: () => {},
  };
  return source;
}

function platform(gives = Infinity): DecodePlatform {
  return {
    fetch: vi.fn(),
    VideoDecoder: decoderGiving(gives),
    EncodedVideoChunk: class {} as unknown as typeof EncodedVideoChunk,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    now: () => Date.now(),
  };
}

const index = (frame: VideoFrame) => Math.round((frame.timestamp * FPS) / 1e6);

beforeEach(() => {
  vi.useFakeTimers();
  open = 0;
  decoded = [];
});
afterEach(() => vi.useRealTimers());

describe("a video decoded in order", () => {
  it("hands out each frame once in order, restarts at the key frame for a jump or a step back, and closes every frame", async () => {
    const source = packets();
    const frames = new DecodedFrameSource(source, platform());
    const got: number[] = [];
    for (let i = 0; i < 20; i++) got.push(index(await frames.at(i / FPS + 0.01)));
    const walked = decoded.length;
    got.push(index(await frames.at(1.95)), index(await frames.at(4.65)), index(await frames.at(99)), index(await frames.at(0.3)));
    expect(got).toEqual([...Array.from({ length: 20 }, (_, i) => i), 19, 46, FRAMES - 1, 3]);
    // A few frames ahead at most; asking the frame already out decodes nothing.
    expect(walked).toBeLessThanOrEqual(20 + 4 + 7);
    expect(source.runs).toBe(3);
    expect(open).toBeLessThanOrEqual(8);
    frames.close();
    expect(open).toBe(0);
    await expect(frames.at(0)).rejects.toThrow("frame source closed");
  });

  it.each([
    ["a decoder that stops giving frames", 5, false, "the decoder gave no frame for 10 s"],
    ["a demuxer that never answers", Infinity, true, "the video gave no packet for 10 s"],
  ])("%s fails the source on the clock's deadline, not before", async (_, gives, hang, error) => {
    const frames = new DecodedFrameSource(packets(hang), platform(gives));
    if (!hang) expect(index(await frames.at(0.21))).toBe(2);
    let failure: unknown = null;
    const asked = frames.at(1).catch((e: unknown) => (failure = e));
    await vi.advanceTimersByTimeAsync(FRAME_DEADLINE_MS - 100);
    expect(failure).toBeNull();
    await vi.advanceTimersByTimeAsync(200);
    await asked;
    expect(String(failure)).toContain(error);
    frames.close();
    expect(open).toBe(0);
    // No timer is left behind to wake a closed source.
    expect(vi.getTimerCount()).toBe(0);
  });
});
