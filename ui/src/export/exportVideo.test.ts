import { describe, expect, it, vi } from "vitest";
import { exportPieces, type ExportSink } from "../bridge/commands";
import { ArrayBufferTarget, Muxer } from "mp4-muxer";
import {
  DecodedFrameSource,
  FRAME_DEADLINE_MS,
  openInOrder,
  pickFrameSource,
  type DecodePlatform,
  type FrameSource,
  type PacketSource,
  type SeekableVideo,
  type SeekOptions,
} from "../media/frames";
import type { EditEntry } from "../model/editList";
import { sectionDefaults, type Section } from "../model/elements/section";
import type { ComposeInput, FrameInput, PointerTrack } from "../render/types";
import { referenceComposeInput } from "../testing/reference";
import { exportVideo } from "./exportVideo";
import { waitForEncoderQueue } from "./videoEncoder";
import { newCancelToken, type ExportMediaElement, type ExportOptions } from "./types";
import type { ComposePool } from "./composePool";
import type { ExportPlatform, VideoEncoderLike } from "./platform";

// The world the frame loop meets, faked with the behaviour the loop relies on: an encoder with a
// queue that drains as time passes, chunks the muxer can take, frame sources that answer or fail,
// a sink that records what reaches the file, and a clock the test drives.

interface World {
  P: ExportPlatform;
  /** Everything that happened, in order. */
  events: string[];
  /** Times the frame sources were asked, by kind. */
  asked: { decode: number[]; seek: number[] };
  composed: number[];
  sections: { local: number; time: number }[];
  frames: { timestamp: number; duration: number; key: boolean; closed: () => boolean }[];
  written: Uint8Array[];
  sinkCalls: string[];
  progress: { fraction: number; text: string; at: number }[];
  warnings: string[];
  encoders: { closed: boolean }[];
  sources: { kind: string; closed: boolean }[];
  passes: { disposed: boolean }[];
  clock: { now: number };
}

interface WorldOptions {
  /** The decoding source fails when asked for this call (0-based). */
  decodeFailsAt?: number;
  /** The encoder reports an error while encoding this frame. */
  encoderErrorAt?: number;
  /** The encoder loses frames: only this many come back. */
  returns?: number;
  /** Called as each frame is composed (by index), to act mid-export. */
  onCompose?: (index: number) => void;
  /** Milliseconds each composed frame takes on the fake clock. */
  frameMs?: number;
  sharpen?: boolean;
  sinkFailsAt?: number;
}

const SPS = [0x67, 0x42, 0xc0, 0x28, 0xda, 0x01];
const PPS = [0x68, 0xce, 0x3c, 0x80];
const BROKEN_AVCC = new Uint8Array([1, 0x42, 0x03, 0x28, 0xff, 0xe1, 0, 0]);

function world(options: WorldOptions = {}): World {
  const w: World = {
    events: [],
    asked: { decode: [], seek: [] },
    composed: [],
    sections: [],
    frames: [],
    written: [],
    sinkCalls: [],
    progress: [],
    warnings: [],
    encoders: [],
    sources: [],
    passes: [],
    clock: { now: 0 },
  } as unknown as World;
  const frameMs = options.frameMs ?? 10;

  const live: FakeEncoder[] = [];
  const tick = () => live.at(-1)?.tick();
  class FakeEncoder extends EventTarget implements VideoEncoderLike {
    state: CodecState = "unconfigured";
    private queue: { timestamp: number; key: boolean }[] = [];
    private given = 0;
    private readonly record = { closed: false };
    constructor(private readonly init: VideoEncoderInit) {
      super();
      w.encoders.push(this.record);
      live.push(this);
    }
    static async isConfigSupported(config: VideoEncoderConfig) {
      // A Qt WebEngine 6.4-like engine: software Constrained Baseline only.
      return { supported: config.codec.startsWith("avc1.42e0") && !config.hardwareAcceleration, config };
    }
    get encodeQueueSize() {
      return this.queue.length;
    }
    configure(config: VideoEncoderConfig) {
      w.events.push(`configure ${config.codec} ${config.latencyMode}`);
      this.state = "configured";
    }
    encode(frame: VideoFrame, opts?: VideoEncoderEncodeOptions) {
      const index = this.given++;
      this.queue.push({ timestamp: frame.timestamp, key: !!opts?.keyFrame });
      if (index === options.encoderErrorAt) this.init.error(new DOMException("Encoding error.", "EncodingError"));
      // The encoder works in the background: a frame leaves the queue every 3 ms of the clock.
      this.drain(3);
    }
    private drain(perFrameMs: number) {
      while (this.queue.length > 0 && w.clock.now >= (this.lastOut ?? 0) + perFrameMs) {
        this.emit();
        this.lastOut = w.clock.now;
      }
    }
    private lastOut: number | null = null;
    private emitted = 0;
    private emit() {
      const f = this.queue.shift()!;
      this.dispatchEvent(new Event("dequeue"));
      if (options.returns !== undefined && this.emitted >= options.returns) return;
      const first = this.emitted++ === 0;
      // Annex B as the engines give it: parameter sets and a delimiter before a key frame's slice.
      const data = new Uint8Array(
        f.key ? [0, 0, 0, 1, 9, 0xf0, 0, 0, 0, 1, ...SPS, 0, 0, 0, 1, ...PPS, 0, 0, 1, 0x65, 1, 2, 3] : [0, 0, 0, 1, 0x41, 4, 5],
      );
      const chunk = {
        type: f.key ? "key" : "delta",
        timestamp: f.timestamp,
        duration: 100_000,
        byteLength: data.byteLength,
        copyTo: (dst: Uint8Array) => dst.set(data),
      } as unknown as EncodedVideoChunk;
      // The record the older engine hands out disagrees with its SPS; the file must not use it.
      this.init.output(chunk, first ? { decoderConfig: { codec: "avc1.42e02a", description: BROKEN_AVCC } } : {});
    }
    tick() {
      this.drain(3);
    }
    async flush() {
      while (this.queue.length > 0) this.emit();
    }
    close() {
      this.state = "closed";
      this.record.closed = true;
      w.events.push("encoder closed");
    }
  }

  class FakeSource implements FrameSource {
    readonly width = 640;
    readonly height = 360;
    private calls = 0;
    readonly record: { kind: string; closed: boolean };
    constructor(readonly kind: "decode" | "seek") {
      this.record = { kind, closed: false };
      w.sources.push(this.record);
    }
    async at(t: number) {
      if (this.record.closed) throw new Error("frame source closed");
      const call = this.calls++;
      if (this.kind === "decode" && call === options.decodeFailsAt) throw new Error("Decoding error.");
      w.asked[this.kind].push(t);
      return { picture: this.kind, t } as unknown as CanvasImageSource;
    }
    close() {
      this.record.closed = true;
      w.events.push(`${this.kind} source closed`);
    }
  }

  const sink: ExportSink = {
    async exportBegin(path) {
      w.sinkCalls.push(`begin ${path}`);
      w.events.push("begin");
    },
    async exportChunk(bytes) {
      if (w.written.length === options.sinkFailsAt) throw new Error("No space left on device (os error 28)");
      w.sinkCalls.push(`chunk ${bytes.byteLength}`);
      w.written.push(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice());
    },
    async exportEnd() {
      w.sinkCalls.push("end");
      w.events.push("end");
    },
    async exportAbort() {
      w.sinkCalls.push("abort");
      w.events.push("abort");
    },
  };

  const P: ExportPlatform = {
    VideoEncoder: FakeEncoder,
    AudioEncoder: undefined,
    VideoFrame: class {
      timestamp: number;
      closed = false;
      constructor(_image: CanvasImageSource, init: VideoFrameInit) {
        this.timestamp = init.timestamp!;
        const index = w.frames.length;
        w.frames.push({ timestamp: init.timestamp!, duration: init.duration!, key: false, closed: () => this.closed });
        void index;
      }
      close() {
        this.closed = true;
      }
    } as unknown as ExportPlatform["VideoFrame"],
    AudioData: class {} as unknown as ExportPlatform["AudioData"],
    canvas: (width, height) => ({ canvas: { width, height } as HTMLCanvasElement, ctx: {} as CanvasRenderingContext2D }),
    pickFrameSource: async (_video: SeekableVideo, url: string | undefined, _o: SeekOptions) =>
      new FakeSource(url ? "decode" : "seek"),
    seekSource: () => new FakeSource("seek"),
    createSharpenPass: () => {
      if (!options.sharpen) return null;
      const record = { disposed: false };
      w.passes.push(record);
      return {
        apply: (canvas) => canvas as HTMLCanvasElement,
        dispose: () => void (record.disposed = true),
      };
    },
    drawers: {
      composeFrame: (_ctx, input: FrameInput) => {
        const index = w.composed.length + w.sections.length;
        w.composed.push(input.t);
        w.events.push("compose");
        w.clock.now += frameMs;
        tick();
        options.onCompose?.(index);
        return true;
      },
      drawSection: (_ctx, _W, _H, _section, local, _bg, _env, time) => {
        const index = w.composed.length + w.sections.length;
        w.sections.push({ local, time });
        w.clock.now += frameMs;
        tick();
        options.onCompose?.(index);
      },
    },
    env: {
      tokens: {},
      dpr: 1,
      image: () => undefined,
      sticker: () => undefined,
      canvas: () => null,
      scratch: () => null,
      cache: () => new Map(),
    },
    loadFonts: async () => [],
    sink,
    exportPieces,
    now: () => w.clock.now,
    sleep: async (ms) => {
      w.clock.now += ms;
      tick();
    },
    log: () => {},
    warn: (...parts) => void w.warnings.push(parts.join(" ")),
  };
  w.P = P;
  return w;
}

function fakeVideo(): ExportMediaElement & { plays: number } {
  const target = new EventTarget();
  return Object.assign(target, {
    currentTime: 0,
    duration: 60,
    videoWidth: 640,
    videoHeight: 360,
    paused: false,
    plays: 0,
    pause() {
      this.paused = true;
    },
    async play() {
      this.plays++;
      this.paused = false;
    },
  });
}

const project: ComposeInput = { ...referenceComposeInput(), trimStart: 0, trimEnd: 10 };
const track: PointerTrack = project.track;
const card: Section = { ...sectionDefaults(), id: "s1", duration: 0.5, at: 1 };
// At 10 fps: 10 frames of 0..1 s, 5 of the section, 5 of 2..3 s at 2x.
const EDIT: EditEntry[] = [
  { kind: "video", start: 0, end: 1, speed: 1 },
  { kind: "insert", insert: card },
  { kind: "video", start: 2, end: 3, speed: 2 },
];
const options = (more: Partial<ExportOptions> = {}): ExportOptions => ({
  width: 640,
  height: 360,
  fps: 10,
  path: "/out/take.mp4",
  entries: EDIT,
  sourceUrl: "http://media/rec.mp4",
  quality: "high",
  ...more,
});

const boxesOf = (bytes: Uint8Array) => {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out: string[] = [];
  for (let at = 0; at + 8 <= bytes.length;) {
    const size = view.getUint32(at);
    out.push(String.fromCharCode(...bytes.subarray(at + 4, at + 8)));
    if (size < 8) break;
    at += size;
  }
  return out;
};
const joined = (pieces: Uint8Array[]) => {
  const all = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of pieces) all.set(p, (at += p.length) - p.length);
  return all;
};
const indexOf = (bytes: Uint8Array, pattern: number[]) => bytes.findIndex((_, i) => pattern.every((b, j) => bytes[i + j] === b));
const round = (v: number) => Math.round(v * 1e6) / 1e6;

describe("exportVideo's frame loop", () => {
  it("walks the edit: clips at their speeds, sections at their local times, whole frames at the frame rate, then the file", async () => {
    const w = world();
    const video = fakeVideo();
    const result = await exportVideo(video, project, track, options(), {}, w.P);

    expect(w.composed.map(round)).toEqual([0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 2, 2.2, 2.4, 2.6, 2.8]);
    expect(w.sections.map((s) => [round(s.local), round(s.time)])).toEqual([
      [0, 1],
      [0.1, 1.1],
      [0.2, 1.2],
      [0.3, 1.3],
      [0.4, 1.4],
    ]);
    expect(w.frames.map((f) => f.timestamp)).toEqual(Array.from({ length: 20 }, (_, i) => i * 100_000));
    expect(w.frames.every((f) => f.duration === 100_000 && f.closed())).toBe(true);
    expect(w.asked.decode.length).toBe(15);
    // 640×360 at 10 fps: level 4 holds it; the engine takes only Constrained Baseline in software.
    expect(w.events[0]).toBe("configure avc1.42e028 quality");

    expect(w.sinkCalls[0]).toBe("begin /out/take.mp4");
    expect(w.sinkCalls.at(-1)).toBe("end");
    const file = joined(w.written);
    expect(boxesOf(file)).toEqual(["ftyp", "moov", "mdat"]);
    // The avcC comes from the stream's own SPS and PPS; the samples are length-prefixed units.
    const avcC = indexOf(file, [0x61, 0x76, 0x63, 0x43]) + 4;
    expect([...file.subarray(avcC, avcC + 21)]).toEqual([1, 0x42, 0xc0, 0x28, 0xff, 0xe1, 0, 6, ...SPS, 1, 0, 4, ...PPS]);
    const mdat = indexOf(file, [0x6d, 0x64, 0x61, 0x74]) + 4;
    expect([...file.subarray(mdat, mdat + 33)]).toEqual([
      ...[0, 0, 0, 6, ...SPS, 0, 0, 0, 4, ...PPS],
      ...[0, 0, 0, 4, 0x65, 1, 2, 3, 0, 0, 0, 3, 0x41, 4, 5],
    ]);
    expect(result).toMatchObject({
      frames: 20,
      source: "decode",
      hardwareEncoder: false,
      encoderNote: "software encoder (Constrained Baseline)",
      sharpened: false,
      bytes: file.length,
      bitrate: 12_000_000,
      streamed: false,
    });
    // The element was playing before: it plays again.
    expect(video.plays).toBe(1);
    expect(w.encoders.every((e) => e.closed) && w.sources.every((s) => s.closed)).toBe(true);
  });

  it("a failing sequential decoder is logged and closed, and seeking takes over from the same frame", async () => {
    const w = world({ decodeFailsAt: 3 });
    const result = await exportVideo(fakeVideo(), project, track, options(), {}, w.P);
    expect(w.warnings).toEqual(["[export] sequential decode failed, seeking instead: Decoding error."]);
    expect(w.asked.decode.map(round)).toEqual([0, 0.1, 0.2]);
    expect(w.asked.seek.map(round)).toEqual([0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 2, 2.2, 2.4, 2.6, 2.8]);
    expect(w.sources).toEqual([
      { kind: "decode", closed: true },
      { kind: "seek", closed: true },
    ]);
    expect(result.source).toBe("seek");
    expect(result.fallbacks).toEqual([{ kind: "seek", what: "recording" }]);
    expect(result.frames).toBe(20);
  });

  it.each([
    ["decoded in order when its URL opens", "opens", ["cam 0", "cam 0.1", "cam 0.2", "cam 0.3", "cam 0.4"], [], []],
    [
      "seeked when it cannot be opened",
      "refuses",
      ["el", "el", "el", "el", "el"],
      // The element starts at 0: the first frame needs no seek.
      [0.1, 0.2, 0.3, 0.4],
      ["[export] the webcam take cannot be decoded in order, seeking instead: not a WebM file"],
    ],
    [
      "seeked from the frame where decoding fails",
      "fails",
      ["cam 0", "cam 0.1", "el", "el", "el"],
      [0.2, 0.3, 0.4],
      ["[export] webcam decode failed, seeking instead: Decoding error."],
    ],
  ] as const)("the webcam take is %s", async (_name, opening, shown, seeks, warnings) => {
    const w = world();
    const camera = Object.assign(fakeVideo(), { duration: 0.5 });
    const seeked: number[] = [];
    Object.defineProperty(camera, "currentTime", {
      get: () => seeked.at(-1) ?? 0,
      set(t: number) {
        seeked.push(t);
        queueMicrotask(() => camera.dispatchEvent(new Event("seeked")));
      },
    });
    const frames: string[] = [];
    const compose = w.P.drawers.composeFrame;
    w.P.drawers.composeFrame = (ctx, input, env) => {
      if (input.webcam)
        frames.push(input.webcam.source === (camera as unknown as CanvasImageSource) ? "el" : String(input.webcam.source));
      return compose(ctx, input, env);
    };
    const closed: boolean[] = [];
    let asked = 0;
    w.P.openInOrder = async (url) => {
      expect(url).toBe("http://media/cam.webm");
      if (opening === "refuses") throw new Error("not a WebM file");
      const source: FrameSource & { duration: number } = {
        kind: "decode",
        width: 320,
        height: 240,
        duration: 60,
        at: async (t) => {
          if (opening === "fails" && asked++ === 2) throw new Error("Decoding error.");
          return `cam ${round(t)}` as unknown as CanvasImageSource;
        },
        close: () => void closed.push(true),
      };
      return source;
    };
    const enabled = { ...project, style: { ...project.style, webcam: { ...project.style.webcam, enabled: true } } };
    // The take starts 0.5 s into the recording and lasts 0.5 s: frames 5 to 9 of the first clip show it.
    const result = await exportVideo(
      fakeVideo(),
      enabled,
      track,
      options(),
      { webcam: { el: camera, startVideoSec: 0.5, url: "http://media/cam.webm" } },
      w.P,
    );
    const decoded = opening === "opens";
    expect(result.sources).toMatchObject({ webcam: decoded ? "decode" : "seek" });
    expect(result.fallbacks).toEqual(decoded ? [] : [{ kind: "seek", what: "webcam" }]);
    expect(frames.slice(0, 5)).toEqual(shown);
    expect(seeked.map(round)).toEqual(seeks);
    expect(w.warnings).toEqual(warnings);
    expect(closed).toEqual(opening === "refuses" ? [] : [true]);
  });

  it("a section clip whose decoder stops giving frames is seeked from that frame on, after the decoder's deadline, and the result names it", async () => {
    vi.useFakeTimers();
    try {
      // A 10 fps clip whose decoder gives its first frame and then holds every chunk it is given.
      let given = 0;
      const Decoder = class {
        state: CodecState = "unconfigured";
        constructor(private readonly init: VideoDecoderInit) {}
        get decodeQueueSize() {
          return Math.max(0, given - 1);
        }
        configure() {
          this.state = "configured";
        }
        decode(chunk: EncodedVideoChunk) {
          if (given++ > 0) return;
          const frame = { timestamp: chunk.timestamp, duration: 100_000, close() {} } as unknown as VideoFrame;
          queueMicrotask(() => this.init.output(frame));
        }
        flush = async () => {};
        close() {
          this.state = "closed";
        }
      } as unknown as typeof VideoDecoder;
      const packets: PacketSource = {
        width: 320,
        height: 240,
        duration: 5,
        frameDur: 0.1,
        config: { codec: "avc1.64001e" },
        async from() {
          let i = 0;
          return { next: async () => (i < 50 ? ({ timestamp: i++ * 100_000 } as EncodedVideoChunk) : null), stop() {} };
        },
        close() {},
      };
      const platform: DecodePlatform = {
        fetch: vi.fn(),
        VideoDecoder: Decoder,
        EncodedVideoChunk: class {} as unknown as typeof EncodedVideoChunk,
        setTimeout: (run, ms) => setTimeout(run, ms),
        clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
        now: () => Date.now(),
      };
      const w = world();
      w.P.openInOrder = async () => new DecodedFrameSource(packets, platform);
      const clip: Section = { ...card, media: [{ file: "clip.mp4", kind: "video", caption: "" }], transDur: 0.05 };
      const seeks: number[] = [];
      const studio = { get: () => undefined, prepare: async (_s: Section, local: number) => void seeks.push(round(local)) };
      const entries: EditEntry[] = [EDIT[0], { kind: "insert", insert: clip }, EDIT[2]];
      let waitedMs = -1;
      const started = Date.now();
      const run = exportVideo(
        fakeVideo(),
        { ...project, inserts: [clip] },
        track,
        options({ entries }),
        { insertMedia: studio, mediaUrls: { "clip.mp4": "http://media/clip.mp4" } },
        w.P,
      ).finally(() => (waitedMs = Date.now() - started));
      while (waitedMs < 0 && Date.now() - started < 3 * FRAME_DEADLINE_MS) await vi.advanceTimersByTimeAsync(50);
      const result = await run;
      expect(result.frames).toBe(20);
      // The card's second frame (0.08 s of the clip) still shows the frame decoded; the third asks for the next.
      expect(seeks).toEqual([0.2, 0.3, 0.4]);
      expect(waitedMs).toBeGreaterThanOrEqual(FRAME_DEADLINE_MS);
      expect(waitedMs).toBeLessThan(FRAME_DEADLINE_MS + 500);
      expect(w.warnings).toEqual([
        `[export] clip.mp4 decode failed, seeking instead: the decoder gave no frame for ${FRAME_DEADLINE_MS / 1000} s`,
      ]);
      expect(result.sources).toEqual({ recording: "decode", "clip.mp4": "seek" });
      expect(result.fallbacks).toEqual([{ kind: "seek", what: "clip.mp4" }]);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["a copy for a worker fails part-way through a frame", 4, null],
    ["the run is cancelled with frames at the workers", null, 3],
  ])("%s: every copy made is closed, and so are the workers", async (_, failsAt, cancelAt) => {
    const w = world();
    const token = newCancelToken();
    let copies = 0;
    let open = 0;
    let submitted = 0;
    const pool = { closed: false };
    w.P.workers = {
      snapshot: async () => {
        if (++copies === failsAt) throw new Error("snapshot failed");
        open++;
        let closed = false;
        return { close: () => void (!closed && open--, (closed = true)) } as unknown as VideoFrame;
      },
      pool: () =>
        ({
          size: 2,
          needsImage: () => false,
          submit: () => {
            if (++submitted === cancelAt) token.cancelled = true;
          },
          take: async () => ({ bitmap: { close() {} }, blurDrawn: true, missingFonts: [] }),
          close: () => void (pool.closed = true),
        }) as unknown as ComposePool,
    };
    const camera = Object.assign(fakeVideo(), { duration: 5 });
    Object.defineProperty(camera, "currentTime", {
      get: () => 0,
      set: () => queueMicrotask(() => camera.dispatchEvent(new Event("seeked"))),
    });
    const enabled = { ...project, style: { ...project.style, webcam: { ...project.style.webcam, enabled: true } } };
    const run = exportVideo(
      fakeVideo(),
      enabled,
      track,
      options({ cancelToken: token }),
      { webcam: { el: camera, startVideoSec: 0 } },
      w.P,
    );
    await expect(run).rejects.toThrow(failsAt ? "snapshot failed" : "cancelled");
    expect(copies).toBeGreaterThan(1);
    expect(open).toBe(0);
    expect(pool.closed).toBe(true);
    expect(w.sources.every((source) => source.closed)).toBe(true);
  });

  it("lists every stand-in once: a font that did not load, a picture not ready, a blur covered", async () => {
    const w = world();
    let missing: string | undefined;
    w.P.loadFonts = async (fonts) => {
      missing ??= fonts[0];
      return fonts.filter((f) => f === missing);
    };
    const image = w.P.env.image;
    w.P.env.image = (key) => (key === "img:/p/late.png" ? undefined : image(key));
    let drawn = 0;
    const compose = w.P.drawers.composeFrame;
    w.P.drawers.composeFrame = (ctx, input, env) => compose(ctx, input, env) && drawn++ !== 4;
    const styled = {
      ...project,
      style: { ...project.style, background: "img:/p/late.png" },
    } as ComposeInput;
    const result = await exportVideo(fakeVideo(), styled, track, options(), {}, w.P);
    expect(result.fallbacks.map((f) => f.kind)).toEqual(["picture", "font", "blur"]);
    expect(result.fallbacks[0].what).toBe("img:/p/late.png");
    expect(result.fallbacks[1].what).toBe(missing);
    expect(result.fallbacks[2].what).toBe("0.40 s");
    expect(result.sources).toEqual({ recording: "decode" });
  });

  it("an encoder error fails the export at the next frame with the encoder's own error; nothing is written", async () => {
    const w = world({ encoderErrorAt: 4 });
    await expect(exportVideo(fakeVideo(), project, track, options(), {}, w.P)).rejects.toThrow("Encoding error.");
    expect(w.frames.length).toBe(5);
    expect(w.sinkCalls).toEqual([]);
    expect(w.encoders.every((e) => e.closed) && w.sources.every((s) => s.closed)).toBe(true);
  });

  it("cancelling closes the source, the encoder and the sharpen pass, writes nothing, and does not resume playback", async () => {
    const token = newCancelToken();
    const w = world({ sharpen: true, onCompose: (i) => i === 6 && (token.cancelled = true) });
    const video = fakeVideo();
    await expect(exportVideo(video, project, track, options({ cancelToken: token, sharpen: 0.35 }), {}, w.P)).rejects.toThrow(
      "cancelled",
    );
    expect(w.frames.length).toBe(7);
    expect(w.sinkCalls).toEqual([]);
    expect(w.sources).toEqual([{ kind: "decode", closed: true }]);
    expect(w.encoders).toEqual([{ closed: true }]);
    expect(w.passes).toEqual([{ disposed: true }]);
    expect(video.plays).toBe(0);
    expect(video.paused).toBe(true);
  });

  it("an encoder that loses frames fails after the flush instead of writing a short video", async () => {
    const w = world({ returns: 18 });
    await expect(exportVideo(fakeVideo(), project, track, options(), {}, w.P)).rejects.toThrow(
      "video encoder returned 18 of 20 frames",
    );
    expect(w.sinkCalls).toEqual([]);
  });

  it("reports progress at most every 120 ms and at the last frame, with the time left", async () => {
    const w = world({ frameMs: 50 });
    const progress: [number, string][] = [];
    const at: number[] = [];
    await exportVideo(
      fakeVideo(),
      project,
      track,
      options({
        onProgress: (f, text) => {
          progress.push([f, text]);
          at.push(w.clock.now);
        },
      }),
      {},
      w.P,
    );
    const rendering = progress.map(([, t], i) => [t, at[i]] as const).filter(([t]) => t.startsWith("Rendering"));
    const times = rendering.map(([, t]) => t);
    for (let i = 1; i < times.length - 1; i++) expect(times[i] - times[i - 1]).toBeGreaterThan(120);
    // 20 frames of 50 ms: the first, then every third frame, and the last.
    expect(rendering.length).toBe(8);
    expect(rendering.at(-1)![0]).toBe("Rendering · 0:00 left");
    // No time left until half a second after the first frame; the last reads nothing left.
    expect(rendering.map(([t]) => t)).toEqual([...Array(4).fill("Rendering"), ...Array(4).fill("Rendering · 0:00 left")]);
    expect(progress.map(([f]) => round(f)).filter((f) => f > 0.9)).toEqual([0.92, 0.94, 0.96, 1]);
    expect(progress.filter(([, t]) => !t.startsWith("Rendering")).map(([, t]) => t)).toEqual([
      "Mixing audio",
      "Opening the recording",
      "Finalizing video",
      "Writing file",
      "Done",
    ]);
  });

  it("rejects an edit shorter than one frame before opening anything", async () => {
    const w = world();
    await expect(
      exportVideo(fakeVideo(), project, track, options({ entries: [{ kind: "video", start: 0, end: 0.05, speed: 1 }] }), {}, w.P),
    ).rejects.toThrow("shorter than one frame");
    expect(w.sources).toEqual([]);
  });

  it("without WebCodecs fails with the engine's message", async () => {
    const w = world();
    await expect(exportVideo(fakeVideo(), project, track, options(), {}, { ...w.P, VideoEncoder: undefined })).rejects.toThrow(
      "WebCodecs is not available in this WebView2 runtime.",
    );
  });
});

describe("the streamed file", () => {
  it("above the memory limit the sink is opened before the first frame and takes a fragmented MP4 as it is made", async () => {
    const w = world();
    const result = await exportVideo(fakeVideo(), project, track, options({ memoryLimitBytes: 1 }), {}, w.P);
    expect(w.events.indexOf("begin")).toBeLessThan(w.events.indexOf("compose"));
    const file = joined(w.written);
    expect(boxesOf(file).slice(0, 3)).toEqual(["ftyp", "moov", "moof"]);
    expect(boxesOf(file).at(-1)).toBe("mfra");
    expect(result).toMatchObject({ streamed: true, bytes: file.length, frames: 20 });
    expect(w.sinkCalls.at(-1)).toBe("end");
  });

  it("a failure midway removes what was written of the file (and says so)", async () => {
    const token = newCancelToken();
    const w = world({ onCompose: (i) => i === 15 && (token.cancelled = true) });
    await expect(
      exportVideo(fakeVideo(), project, track, options({ memoryLimitBytes: 1, cancelToken: token }), {}, w.P),
    ).rejects.toThrow("cancelled");
    expect(w.sinkCalls[0]).toBe("begin /out/take.mp4");
    expect(w.sinkCalls.at(-1)).toBe("abort");
    expect(w.warnings.at(-1)).toBe("[export] stopped after part of the file was written; the part is removed from /out/take.mp4");
  });

  it("a failing chunk ends the file and the export with the sink's error", async () => {
    const w = world({ sinkFailsAt: 0 });
    await expect(exportVideo(fakeVideo(), project, track, options({ memoryLimitBytes: 1 }), {}, w.P)).rejects.toThrow(
      "No space left on device (os error 28)",
    );
    expect(w.sinkCalls).toEqual(["begin /out/take.mp4", "abort"]);
    expect(w.encoders.every((e) => e.closed)).toBe(true);
  });
});

// A real MP4 of 30 s at 10 fps with a key frame every second, long enough that its reader is
// still holding a read open when the edit's 3 s are done; its samples mean nothing to a real
// decoder, the fake one below makes a frame of each.
function recordingBytes(): Uint8Array {
  const target = new ArrayBufferTarget();
  const muxer = new Muxer({ target, video: { codec: "avc", width: 640, height: 360 }, fastStart: "in-memory" });
  const avcC = new Uint8Array([1, 0x42, 0xc0, 0x28, 0xff, 0xe1, 0, 6, ...SPS, 1, 0, 4, ...PPS]);
  for (let i = 0; i < 300; i++) {
    const key = i % 10 === 0;
    const meta =
      i === 0 ? { decoderConfig: { codec: "avc1.42c028", codedWidth: 640, codedHeight: 360, description: avcC } } : undefined;
    muxer.addVideoChunkRaw(new Uint8Array([0, 0, 0, 2, key ? 0x65 : 0x41, i]), key ? "key" : "delta", i * 100_000, 100_000, meta);
  }
  muxer.finalize();
  return new Uint8Array(target.buffer);
}

/**
 * What the decoding sources reach through their seam: ranged reads of the file (each body a stream
 * that is open until read to its end, cancelled or aborted) and a decoder whose frames are counted.
 */
function decodingWorld(file: Uint8Array) {
  const open = { fetches: 0, frames: 0, decoders: 0 };
  const seen = { fetches: 0, frames: 0, decoders: 0 };
  const fetch = async (_url: RequestInfo | URL, init?: RequestInit) => {
    const range = /bytes=(\d+)-(\d*)/.exec(new Headers(init?.headers).get("Range") ?? "");
    const from = range ? Number(range[1]) : 0;
    const to = range?.[2] ? Number(range[2]) + 1 : file.length;
    seen.fetches++;
    open.fetches++;
    let ended = false;
    const end = () => void (!ended && ((ended = true), open.fetches--));
    let at = from;
    const body = new ReadableStream<Uint8Array>(
      {
        start(controller) {
          init?.signal?.addEventListener("abort", () => {
            end();
            controller.error(new DOMException("aborted", "AbortError"));
          });
        },
        pull(controller) {
          if (at >= to) {
            end();
            controller.close();
            return;
          }
          controller.enqueue(file.slice(at, Math.min(to, at + 64)));
          at += 64;
        },
        cancel: end,
      },
      { highWaterMark: 0 },
    );
    const headers: Record<string, string> = range
      ? { "content-range": `bytes ${from}-${to - 1}/${file.length}` }
      : { "content-length": String(file.length) };
    return new Response(body, { status: range ? 206 : 200, headers });
  };
  const frame = (timestamp: number) => {
    seen.frames++;
    open.frames++;
    let closed = false;
    return {
      timestamp,
      duration: 100_000,
      close: () => void (!closed && ((closed = true), open.frames--)),
    } as unknown as VideoFrame;
  };
  class Decoder {
    state: CodecState = "unconfigured";
    decodeQueueSize = 0;
    constructor(private readonly init: VideoDecoderInit) {
      seen.decoders++;
      open.decoders++;
    }
    static async isConfigSupported(config: VideoDecoderConfig) {
      return { supported: !config.hardwareAcceleration, config };
    }
    configure() {
      this.state = "configured";
    }
    decode(chunk: EncodedVideoChunk) {
      queueMicrotask(() => this.state === "configured" && this.init.output(frame(chunk.timestamp)));
    }
    async flush() {}
    close() {
      if (this.state !== "closed") open.decoders--;
      this.state = "closed";
    }
  }
  class Chunk {
    readonly type: string;
    readonly timestamp: number;
    readonly duration: number;
    constructor(init: EncodedVideoChunkInit) {
      ({ type: this.type, timestamp: this.timestamp } = init);
      this.duration = init.duration ?? 0;
    }
  }
  const platform: DecodePlatform = {
    fetch: fetch as typeof globalThis.fetch,
    VideoDecoder: Decoder as unknown as typeof VideoDecoder,
    EncodedVideoChunk: Chunk as unknown as typeof EncodedVideoChunk,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    now: () => performance.now(),
  };
  return { platform, open, seen };
}

describe("the run's scope", () => {
  // Everything the stages open, counted on the fakes: frames for the encoder, the workers and the
  // bitmaps and copies that cross to them, the recording's and the webcam's decoders with their
  // frames and reads, the sharpen pass and the encoder.
  const recording = recordingBytes();
  // `sharpens`: whether the pool's workers sharpen, or leave it to the page's pass.
  it.each([
    ["on the page", "done", false, false],
    ["on the page", "failed", false, false],
    ["on the page", "cancelled", false, false],
    ["on workers", "done", true, true],
    ["on workers", "failed", true, true],
    ["on workers", "cancelled", true, true],
    ["on a worker the page sharpens for", "done", true, false],
    ["on a worker the page sharpens for", "failed", true, false],
  ])("composing %s, a run that ends %s leaves nothing open", async (_, end, workers, sharpens) => {
    const w = world({ sharpen: true, encoderErrorAt: end === "failed" ? 6 : undefined });
    const decoding = decodingWorld(recording);
    const token = newCancelToken();
    const open = new Set<object>();
    const opened = <T extends object>(thing: T & { close(): void }): T => {
      open.add(thing);
      const close = thing.close.bind(thing);
      thing.close = () => void (open.delete(thing), close());
      return thing;
    };
    const VideoFrame = w.P.VideoFrame;
    w.P.VideoFrame = class extends VideoFrame {
      constructor(image: CanvasImageSource, init: VideoFrameInit) {
        super(image, init);
        opened(this);
      }
    };
    let asked = 0;
    w.P.pickFrameSource = async (video, url, options) => {
      const source = await pickFrameSource(video, url, decoding.platform, options);
      const at = source.at.bind(source);
      return Object.assign(source, {
        at: (t: number) => {
          if (++asked === 8 && end === "cancelled") token.cancelled = true;
          return at(t);
        },
      });
    };
    w.P.openInOrder = (url) => openInOrder(url, decoding.platform);
    const pool = { opened: 0, closed: false, sharpen: 0 };
    if (workers) {
      w.P.workers = {
        snapshot: async () => opened({ close() {} }) as unknown as VideoFrame,
        pool: (setup) => {
          pool.opened++;
          pool.sharpen = setup.sharpen ?? 0;
          return {
            size: 1,
            sharpens,
            needsImage: () => false,
            submit: () => {},
            take: async () => ({ bitmap: opened({ close() {} }), blurDrawn: true, missingFonts: [] }),
            close: () => void (pool.closed = true),
          } as unknown as ComposePool;
        },
      };
    }
    const enabled = { ...project, style: { ...project.style, webcam: { ...project.style.webcam, enabled: true } } };
    const run = exportVideo(
      fakeVideo(),
      enabled,
      track,
      options({ cancelToken: token, sharpen: 0.5 }),
      { webcam: { el: fakeVideo(), startVideoSec: 0, url: "http://media/cam.mp4" } },
      w.P,
    );
    if (end === "done") {
      const result = await run;
      expect(result.frames).toBe(20);
      expect(result.sources).toEqual({ recording: "decode", webcam: "decode" });
    } else await expect(run).rejects.toThrow(end === "failed" ? "Encoding error." : "cancelled");
    expect(w.frames.length).toBeGreaterThan(2);
    expect(open.size).toBe(0);
    expect(pool).toEqual({ opened: workers ? 1 : 0, closed: workers, sharpen: workers ? 0.5 : 0 });
    // Both takes were read and decoded, and every read, decoder and decoded frame is let go.
    expect(decoding.seen.decoders).toBeGreaterThanOrEqual(2);
    expect(decoding.seen.fetches).toBeGreaterThanOrEqual(6);
    expect(decoding.seen.frames).toBeGreaterThan(4);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(decoding.open).toEqual({ fetches: 0, frames: 0, decoders: 0 });
    expect(w.encoders).toEqual([{ closed: true }]);
    // Workers that sharpen their own frames need no pass on the page.
    expect(w.passes).toEqual(sharpens ? [] : [{ disposed: true }]);
    if (end === "done") expect((await run).sharpened).toBe(true);
  });
});

describe("waitForEncoderQueue", () => {
  it("wakes on the encoder's dequeue event, or polls every 8 ms where the encoder is no event target", async () => {
    const slept: number[] = [];
    const queueOf = (size: { n: number }, target: boolean) =>
      Object.defineProperties(target ? new EventTarget() : {}, {
        state: { value: "configured" },
        encodeQueueSize: { get: () => size.n },
      }) as unknown as VideoEncoderLike;

    const plain = { n: 14 };
    await waitForEncoderQueue(queueOf(plain, false), 12, async (ms) => {
      slept.push(ms);
      plain.n--;
    });
    expect(slept).toEqual([8, 8]);

    const evented = { n: 13 };
    const encoder = queueOf(evented, true) as unknown as EventTarget & VideoEncoderLike;
    const never = () => new Promise<void>(() => {});
    const waiting = waitForEncoderQueue(encoder, 12, never);
    evented.n = 12;
    encoder.dispatchEvent(new Event("dequeue"));
    await waiting;
  });
});
