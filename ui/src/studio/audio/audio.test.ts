import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AudioBufferLike, AudioKind, AudioLayer } from "../../media/audio";
import { createAudioCleanup, type CleanupPlatform, type LayerElement } from "./cleanupJob";
import { loadAudioLayer, loadWebcamTiming, type AudioLoading } from "./load";

const buffer = (tag: string, duration = 2): AudioBufferLike & { tag: string } => ({
  tag,
  numberOfChannels: 1,
  length: duration * 10,
  sampleRate: 10,
  duration,
  getChannelData: () => new Float32Array(duration * 10),
});
type Buf = ReturnType<typeof buffer>;

describe("loadAudioLayer", () => {
  const meta = { firstFrameOffsetMs: 40 };
  const loading = (failing: string): AudioLoading<Buf> => ({
    fetch: vi.fn(async (url: RequestInfo | URL) =>
      String(url).includes(failing) ? new Response("", { status: 404 }) : new Response(new Uint8Array(8)),
    ) as unknown as typeof fetch,
    decode: async () => buffer("decoded", 3),
  });

  it("places each layer in video time; a failing one is left out, logged, and spares the other", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const deps = loading("sys");
    const [mic, system] = await Promise.all([
      loadAudioLayer(meta, "/rec", { file: "rec-1.mic.wav", offsetMs: 120 }, "mic", deps),
      loadAudioLayer(meta, "/rec", { file: "rec-1.sys.wav", offsetMs: 0 }, "system", deps),
    ]);
    expect(system).toBeNull();
    expect(warn).toHaveBeenCalledWith("failed to load system layer", expect.any(Error));
    expect(mic).toMatchObject({
      kind: "mic",
      label: "Microphone",
      duration: 3,
      enabled: true,
      volume: 1,
      gate: 0,
      normalize: false,
    });
    expect(mic!.startVideoSec).toBeCloseTo(0.08, 12);
    expect(mic!.url).toMatch(/\/asset\/\/rec\/rec-1\.mic\.wav$/);
    expect(mic!.buffer).toBe(mic!.raw);
    warn.mockRestore();
  });

  it("a file that does not decode gives none", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const deps: AudioLoading<Buf> = { ...loading("nothing"), decode: () => Promise.reject(new Error("EncodingError")) };
    expect(await loadAudioLayer(meta, "/rec", { file: "rec-1.mic.wav", offsetMs: 0 }, "mic", deps)).toBeNull();
    warn.mockRestore();
  });
});

describe("loadWebcamTiming", () => {
  const meta = { id: "rec-1", startedAtMs: 1_000_000, firstFrameOffsetMs: 40 };
  it.each([
    ["the start after the first frame", '{"startEpochMs":1000540}', { startVideoSec: 0.5 }],
    ["a start before it", '{"startEpochMs":1000000}', { startVideoSec: -0.04 }],
    ["no file", null, null],
    ["broken JSON", "{", null],
    ["no number", '{"startEpochMs":"soon"}', null],
    ["JSON null", "null", null],
  ])("%s", async (_name, text, expected) => {
    const read = vi.fn(async () => text);
    const timing = await loadWebcamTiming(meta, read);
    expect(read).toHaveBeenCalledWith("rec-1.webcam.json");
    if (expected) expect(timing!.startVideoSec).toBeCloseTo(expected.startVideoSec, 12);
    else expect(timing).toBeNull();
  });
});

describe("the clean-up job", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function editor() {
    const raw = buffer("raw");
    let layers: AudioLayer<Buf>[] = [
      {
        kind: "mic",
        label: "Microphone",
        url: "asset:mic",
        startVideoSec: 0,
        duration: 2,
        enabled: true,
        volume: 1,
        gate: 0,
        normalize: false,
        raw,
        buffer: raw,
      },
    ];
    const element: LayerElement & { sources: string[] } = {
      sources: [],
      currentTime: 1.25,
      get src() {
        return this.sources[this.sources.length - 1] ?? "asset:mic";
      },
      set src(url: string) {
        this.sources.push(url);
        // A new source starts at the beginning.
        this.currentTime = 0;
      },
    };
    let made = 0;
    const platform: CleanupPlatform<Buf> = {
      cleanUp: vi.fn((_raw, options) => buffer(`gate ${options.gate} normalize ${options.normalize}`)),
      encode: () => new Blob([]),
      createObjectURL: vi.fn(() => `blob:${++made}`),
      revokeObjectURL: vi.fn(),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
    const job = createAudioCleanup<Buf>(
      {
        layers: () => layers,
        apply: (kind: AudioKind, b) => (layers = layers.map((l) => (l.kind === kind ? { ...l, buffer: b } : l))),
        element: () => element,
      },
      platform,
    );
    const change = (patch: Partial<AudioLayer<Buf>>) => {
      layers = layers.map((l) => ({ ...l, ...patch }));
      job.update(layers);
    };
    return { job, change, element, platform, mic: () => layers[0] };
  }

  it("applies only the newest setting, 350 ms after the last change, keeping the position", async () => {
    const { change, element, platform, mic } = editor();
    change({ gate: 0.2 });
    await vi.advanceTimersByTimeAsync(200);
    change({ gate: 0.6 });
    await vi.advanceTimersByTimeAsync(349);
    expect(platform.cleanUp).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(platform.cleanUp).toHaveBeenCalledTimes(1);
    expect(mic().buffer.tag).toBe("gate 0.6 normalize false");
    expect(element.sources).toEqual(["blob:1"]);
    expect(element.currentTime).toBe(1.25);
  });

  it("a gate of 0.01 or less on raw audio schedules nothing", async () => {
    const { change, platform, element } = editor();
    change({ gate: 0.01 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(platform.cleanUp).not.toHaveBeenCalled();
    expect(element.sources).toEqual([]);
  });

  it("switching off returns the element to the file and revokes the last object URL", async () => {
    const { change, element, platform, mic } = editor();
    change({ normalize: true });
    await vi.advanceTimersByTimeAsync(350);
    change({ normalize: false });
    await vi.advanceTimersByTimeAsync(350);
    expect(mic().buffer).toBe(mic().raw);
    expect(element.sources).toEqual(["blob:1", "asset:mic"]);
    expect(platform.revokeObjectURL).toHaveBeenCalledWith("blob:1");
    expect(element.currentTime).toBe(1.25);
  });

  it("drops a result whose layer changed meanwhile, and revokes each replaced URL", async () => {
    const { job, change, element, platform, mic } = editor();
    change({ gate: 0.4 });
    await vi.advanceTimersByTimeAsync(350);
    change({ gate: 0.5 });
    // The layer moves on without a new update reaching the job (a project load, say).
    (platform.cleanUp as ReturnType<typeof vi.fn>).mockImplementationOnce(() => {
      change({ gate: 0.9 });
      return buffer("stale");
    });
    await vi.advanceTimersByTimeAsync(350);
    expect(mic().buffer.tag).not.toBe("stale");
    await vi.advanceTimersByTimeAsync(350);
    expect(mic().buffer.tag).toBe("gate 0.9 normalize false");
    expect(element.sources).toEqual(["blob:1", "blob:2"]);
    expect(platform.revokeObjectURL).toHaveBeenCalledWith("blob:1");
    job.dispose();
    expect(platform.revokeObjectURL).toHaveBeenCalledWith("blob:2");
  });
});
