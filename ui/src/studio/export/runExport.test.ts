import { afterEach, describe, expect, it, vi } from "vitest";
import type { ExportMediaElement, ExportOptions, ExportExtras, ExportResult } from "../../export";
import type { AudioLayer } from "../../media/audio";
import { buildEditTimeline } from "../../model/editList";
import { sectionDefaults, type Section } from "../../model/elements/section";
import type { ComposeInput } from "../../render/types";
import { MediaCache } from "../../media/mediaCache";
import { referenceComposeInput } from "../../testing/reference";
import type { EngineJob, EngineOutcome, ExportEngine } from "./engine";
import { receiveTrack, type SentInputs } from "./sent";
import {
  defaultExportName,
  idleExportState,
  insertMediaPreparer,
  runExport,
  SLOWER_PATH_NOTE,
  type ExportRunDeps,
  type ExportRunInputs,
  type ExportRunState,
} from "./runExport";

afterEach(() => vi.useRealTimers());

/** A media element that lands a seek after `landMs` (never when null), or fails when told. */
function element(duration = 10, landMs: number | null = 0) {
  const target = new EventTarget();
  const el = Object.assign(target, {
    currentTime: 0,
    duration,
    videoWidth: 640,
    videoHeight: 360,
    paused: false,
    seeks: [] as number[],
    pause() {
      el.paused = true;
    },
    async play() {
      el.paused = false;
    },
  });
  return new Proxy(el, {
    set(obj, key, value) {
      if (key === "currentTime") {
        obj.seeks.push(value as number);
        if (landMs !== null) setTimeout(() => obj.dispatchEvent(new Event("seeked")), landMs);
      }
      return Reflect.set(obj, key, value);
    },
  });
}

const result: ExportResult = {
  frames: 600,
  seconds: 8,
  source: "decode",
  hardwareEncoder: false,
  encoderNote: "software encoder (Constrained Baseline)",
  codec: "avc1.42002a",
  sharpened: true,
  bytes: 50_541_363,
  bitrate: 37_004_774,
  profile: { decode: 1, compose: 6, capture: 1, encoder: 2 },
  streamed: false,
  sources: { recording: "decode" },
  fallbacks: [],
};

function setup(more: Partial<ExportRunInputs> = {}, answer: () => Promise<ExportResult> = async () => result) {
  const compose: ComposeInput = referenceComposeInput();
  compose.style = { ...compose.style, padding: 0.07, webcam: { ...compose.style.webcam, enabled: true } };
  const calls: string[] = [];
  const runs: { options: ExportOptions; extras: ExportExtras }[] = [];
  const layer = (kind: "mic" | "system", enabled: boolean) =>
    ({
      kind,
      url: `http://asset/rec.${kind}.wav`,
      enabled,
      volume: 1.5,
      gate: enabled ? 0.3 : 0,
      normalize: enabled,
      startVideoSec: -0.2,
      buffer: { kind } as unknown as AudioBuffer,
    }) as AudioLayer;
  const webcam = element();
  const inputs: ExportRunInputs = {
    compose,
    track: compose.track,
    video: element() as unknown as ExportMediaElement,
    pictureSize: { w: 1920, h: 1080 },
    sourceOffset: { x: 0, y: 0 },
    aspect: 16 / 9,
    recordingName: " a/b:c ",
    entries: buildEditTimeline([{ start: 0, end: 10, speed: 1 }]).entries,
    sourceUrl: "http://asset/rec.mp4",
    layers: [layer("mic", true), layer("system", false)],
    audioElements: new Map([["mic", { pause: () => void calls.push("pause mic") }]]),
    webcamElement: webcam as unknown as ExportMediaElement,
    webcamTake: { startVideoSec: 1.5 },
    webcamUrl: "http://asset/rec.webcam.webm",
    mediaUrls: { "rec.media-1.mp4": "http://asset/rec.media-1.mp4" },
    job: null,
    media: { get: () => undefined, video: () => null },
    playing: true,
    stopPlayback: () => void calls.push("stop playback"),
    resumePlayback: () => void calls.push("resume playback"),
    ...more,
  };
  const states: ExportRunState[] = [];
  let state = idleExportState();
  const update = (patch: Partial<ExportRunState>) => {
    state = { ...state, ...patch };
    states.push(state);
  };
  const deps: ExportRunDeps = {
    save: async (o) => {
      calls.push(`save ${JSON.stringify(o)}`);
      return "/home/u/Videos/out.mp4";
    },
    exportVideo: async (_v, _p, _t, options, extras = {}) => {
      runs.push({ options, extras });
      options.onProgress?.(0.5, "Rendering · 0:04 left");
      return answer();
    },
    now: () => 1_700_000_000_123,
    log: (line) => void calls.push(line),
  };
  return { inputs, deps, update, states, calls, runs, last: () => state };
}

describe("runExport", () => {
  it("native at 60 fps exports 2232×1256 of the picture with the enabled sound, the webcam and the edit; then shows the file", async () => {
    const s = setup();
    await runExport({ height: "native", fps: 60, quality: "high", sharpen: 0.35 }, s.inputs, s.update, s.deps);
    expect(s.calls[0]).toBe(
      `save ${JSON.stringify({ title: "Export MP4", defaultPath: "a-b-c-1700000000123.mp4", filters: [{ name: "MP4 video", extensions: ["mp4"] }] })}`,
    );
    const [{ options, extras }] = s.runs;
    expect(options).toMatchObject({
      width: 2232,
      height: 1256,
      fps: 60,
      path: "/home/u/Videos/out.mp4",
      sourceRect: { x: 0, y: 0, w: 1920, h: 1080 },
      sourceUrl: "http://asset/rec.mp4",
      sharpen: 0.35,
      quality: "high",
    });
    expect(options.entries).toEqual([{ kind: "video", start: 0, end: 10, speed: 1 }]);
    expect(extras.audio).toEqual([{ buffer: { kind: "mic" }, startVideoSec: -0.2, volume: 1.5 }]);
    // The webcam and the imported videos go with their URLs, so the export decodes them in order.
    expect(extras.webcam).toEqual({ el: s.inputs.webcamElement, startVideoSec: 1.5, url: "http://asset/rec.webcam.webm" });
    expect(extras.mediaUrls).toEqual({ "rec.media-1.mp4": "http://asset/rec.media-1.mp4" });
    expect(s.states[1]).toMatchObject({ running: true, progress: 0, stage: "Preparing" });
    expect(s.states.some((st) => st.progress === 0.5 && st.stage === "Rendering · 0:04 left")).toBe(true);
    expect(s.last()).toMatchObject({
      running: false,
      error: null,
      donePath: "/home/u/Videos/out.mp4",
      doneNote: "2232×1256 · 60 fps · 48.2 MB · H.264 Constrained Baseline · this window",
      cancel: null,
    });
    expect(s.calls.slice(1)).toEqual([
      "stop playback",
      "pause mic",
      "[export] 2232×1256@60 in 0:08 (1.3× realtime) · software encoder · H.264 Constrained Baseline · this window",
      "[export] sequential decode · sharpened · software encoder (Constrained Baseline) · 37 Mbps asked · decode 10% · compose 60% · capture 10% · encoder 20%",
      "[export] decoded in order: recording",
      "resume playback",
    ]);
  });

  it.each([
    ["source", { width: 1920, height: 1080 }],
    [720, { width: 1280, height: 720 }],
    [721, { width: 1282, height: 722 }],
  ] as const)("height %s gives %o", async (height, size) => {
    const s = setup();
    await runExport({ height, fps: 30, quality: "good", sharpen: 0 }, s.inputs, s.update, s.deps);
    expect(s.runs[0].options).toMatchObject(size);
  });

  it("a cancelled save dialog does nothing; no video or project does nothing at all", async () => {
    const s = setup();
    s.deps.save = async () => null;
    await runExport({ height: "native", fps: 60, quality: "high", sharpen: 0 }, s.inputs, s.update, s.deps);
    expect(s.runs).toEqual([]);
    expect(s.states.every((st) => !st.running)).toBe(true);
    const t = setup({ video: null });
    await runExport({ height: "native", fps: 60, quality: "high", sharpen: 0 }, t.inputs, t.update, t.deps);
    expect([t.calls, t.states]).toEqual([[], []]);
  });

  it.each([
    ["cancelled", new Error("cancelled"), null],
    [
      "a failure",
      new Error("No supported H.264 encoder configuration found."),
      "Error: No supported H.264 encoder configuration found.",
    ],
    ["an encoder's DOMException", new DOMException("Encoding error.", "EncodingError"), "EncodingError: Encoding error."],
  ])("%s ends running and resumes playback; its text shows unless it was a cancel", async (_, error, shown) => {
    const s = setup({}, async () => Promise.reject(error));
    await runExport({ height: "native", fps: 60, quality: "high", sharpen: 0 }, s.inputs, s.update, s.deps);
    expect(s.last()).toMatchObject({ running: false, error: shown, donePath: null });
    expect(s.calls.at(-1)).toBe("resume playback");
  });

  it("no webcam extra when the webcam look is off", async () => {
    const s = setup();
    s.inputs.compose!.style = { ...s.inputs.compose!.style, webcam: { ...s.inputs.compose!.style.webcam, enabled: false } };
    await runExport({ height: "native", fps: 60, quality: "high", sharpen: 0 }, s.inputs, s.update, s.deps);
    expect(s.runs[0].extras.webcam).toBeNull();
  });

  it("proposes pelko and the time for an unnamed recording", () => {
    expect(defaultExportName("  ", 42)).toBe("pelko-42.mp4");
    expect(defaultExportName('x<>|"?*y', 42)).toBe("x-y-42.mp4");
  });
});

describe("runExport with the export engine", () => {
  const choice = { height: "source", fps: 30, quality: "good", sharpen: 0 } as const;
  const job = { dir: "/home/u/Videos/Pelko" };
  function engine(answer: () => Promise<EngineOutcome>) {
    const jobs: EngineJob[] = [];
    const it: ExportEngine = {
      async run(job, onProgress) {
        jobs.push(job);
        onProgress(0.3, "Rendering · 0:02 left");
        return answer();
      },
    };
    return { it, jobs };
  }

  it("hands the job to the engine and names it and its encoder in the result; nothing runs in this page", async () => {
    const s = setup({ job });
    const e = engine(async () => ({ kind: "done", result: { ...result, codec: "avc1.640028", engine: "Chromium 156" } }));
    await runExport(choice, s.inputs, s.update, { ...s.deps, engine: e.it, pageEngine: "Qt WebEngine 6.4 (Chromium 102)" });
    expect(e.jobs.map(({ inputs: _, ...rest }) => rest)).toEqual([
      { ...job, name: " a/b:c ", choice, path: "/home/u/Videos/out.mp4" },
    ]);
    // What the engine draws from, as the program carries it: the studio's own values, the sound's
    // settings without its buffers.
    const sent = JSON.parse(JSON.stringify(e.jobs[0].inputs)) as SentInputs;
    expect({ ...sent.compose, track: receiveTrack(sent.track) }).toEqual(s.inputs.compose);
    expect(receiveTrack(sent.track)).toEqual(s.inputs.track);
    expect(sent).toMatchObject({
      pictureSize: s.inputs.pictureSize,
      sourceOffset: s.inputs.sourceOffset,
      aspect: s.inputs.aspect,
      entries: s.inputs.entries,
      sourceUrl: s.inputs.sourceUrl,
      webcamTake: s.inputs.webcamTake,
      webcamUrl: s.inputs.webcamUrl,
      mediaUrls: s.inputs.mediaUrls,
    });
    expect(sent.layers).toEqual([
      {
        kind: "mic",
        url: "http://asset/rec.mic.wav",
        startVideoSec: -0.2,
        enabled: true,
        volume: 1.5,
        gate: 0.3,
        normalize: true,
      },
      {
        kind: "system",
        url: "http://asset/rec.system.wav",
        startVideoSec: -0.2,
        enabled: false,
        volume: 1.5,
        gate: 0,
        normalize: false,
      },
    ]);
    expect(s.runs).toEqual([]);
    expect(s.states.some((st) => st.progress === 0.3 && st.stage === "Rendering · 0:02 left")).toBe(true);
    expect(s.states.every((st) => st.pathNote === null)).toBe(true);
    expect(s.last()).toMatchObject({
      running: false,
      error: null,
      doneNote: "1920×1080 · 30 fps · 48.2 MB · H.264 High · export engine (Chromium 156)",
    });
    expect(s.calls).toContain(
      "[export] 1920×1080@30 in 0:08 (2.5× realtime) · software encoder · H.264 High · export engine (Chromium 156)",
    );
  });

  it("names in the done note what the frames were drawn without", async () => {
    const s = setup({ job });
    const fallbacks = [
      { kind: "font" as const, what: "800 40px Manrope" },
      { kind: "seek" as const, what: "clip.webm" },
    ];
    const sources = { recording: "decode", "clip.webm": "seek", "clip.mp4": "decode" } as const;
    const e = engine(async () => ({
      kind: "done",
      result: { ...result, codec: "avc1.640028", engine: "Chromium 156", fallbacks, sources },
    }));
    await runExport(choice, s.inputs, s.update, { ...s.deps, engine: e.it, pageEngine: "Qt WebEngine 6.4 (Chromium 102)" });
    expect(s.last().doneNote).toBe(
      "1920×1080 · 30 fps · 48.2 MB · H.264 High · export engine (Chromium 156). 1 font missing: 800 40px Manrope · 1 video seeked instead of decoded: clip.webm",
    );
    // The console has each video by how it was read.
    expect(s.calls).toContain("[export] decoded in order: recording, clip.mp4 · seeked: clip.webm");
  });

  it("without an engine the export runs here, saying so in one line while it runs", async () => {
    const s = setup({ job });
    const e = engine(async () => ({ kind: "unavailable", reason: "no export engine", failedStart: false }));
    await runExport(choice, s.inputs, s.update, { ...s.deps, engine: e.it, pageEngine: "Qt WebEngine 6.4 (Chromium 102)" });
    expect(s.runs).toHaveLength(1);
    expect(s.runs[0].options).toMatchObject({ width: 1920, height: 1080, path: "/home/u/Videos/out.mp4" });
    const running = s.states.filter((st) => st.running && st.progress === 0.5);
    expect(running.length).toBeGreaterThan(0);
    expect(running.every((st) => st.pathNote === SLOWER_PATH_NOTE)).toBe(true);
    expect(s.calls).toContain("[export] the export engine is not available (no export engine); exporting in this window");
    expect(s.last().doneNote).toBe(
      "1920×1080 · 30 fps · 48.2 MB · H.264 Constrained Baseline · this window (Qt WebEngine 6.4 (Chromium 102))",
    );
  });

  it("an engine that did not start has its words in the dialog's note while the export runs here", async () => {
    const s = setup({ job });
    const reason =
      "The export engine did not start: Page.navigate was not answered in time. The engine's last words: Trace/breakpoint trap";
    const e = engine(async () => ({ kind: "unavailable", reason, failedStart: true }));
    await runExport(choice, s.inputs, s.update, { ...s.deps, engine: e.it, pageEngine: "Qt WebEngine 6.4 (Chromium 102)" });
    expect(s.runs).toHaveLength(1);
    const running = s.states.filter((st) => st.running && st.progress === 0.5);
    expect(running.length).toBeGreaterThan(0);
    expect(running.every((st) => st.pathNote === `${SLOWER_PATH_NOTE} ${reason}`)).toBe(true);
    expect(s.last().error ?? null).toBeNull();
  });

  it.each([
    [
      "an engine that stopped",
      new Error("The export engine stopped (signal 9) before the export was done."),
      "Error: The export engine stopped (signal 9) before the export was done.",
    ],
    ["a cancel", new Error("cancelled"), null],
  ])("%s ends the run without an export here", async (_, failure, shown) => {
    const s = setup({ job });
    const e = engine(async () => Promise.reject(failure));
    await runExport(choice, s.inputs, s.update, { ...s.deps, engine: e.it });
    expect(s.runs).toEqual([]);
    expect(s.last()).toMatchObject({ running: false, error: shown, donePath: null });
    expect(s.calls.at(-1)).toBe("resume playback");
  });
});

describe("insertMediaPreparer", () => {
  const cacheOf = (videos: Record<string, ReturnType<typeof element>>) => ({
    get: () => undefined,
    video: (file: string) => videos[file] ?? null,
  });
  const section: Section = {
    ...sectionDefaults(),
    id: "s1",
    duration: 6,
    mediaLayout: "sequence",
    media: [
      { file: "a.mp4", kind: "video", caption: "" },
      { file: "b.mp4", kind: "video", caption: "" },
      { file: "c.png", kind: "image", caption: "" },
      { file: "gone.mp4", kind: "video", caption: "" },
    ],
  };

  it("seeks each cached video of a section to its time in the section, capped at its end, and pauses it", async () => {
    const [a, b] = [element(10), element(1)];
    const cache = cacheOf({ "a.mp4": a, "b.mp4": b });
    const preparer = insertMediaPreparer(cache, "flame", { cancelled: false });
    await preparer.prepare(section, 4);
    // A sequence of two videos: three seconds each; b starts at 3 s and lasts 1 s.
    expect(a.seeks).toEqual([4]);
    expect(b.seeks).toEqual([0.99]);
    expect([a.paused, b.paused]).toEqual([true, true]);
    // Already there (within 0.02 s): no seek.
    a.currentTime = 4;
    a.seeks.length = 0;
    await preparer.prepare(section, 4.01);
    expect(a.seeks).toEqual([]);
  });

  it("finds the background clip's element in the studio's own media cache", async () => {
    const clip = element(4);
    const studio = new MediaCache((file) => `asset://${file}`, {
      image: () => new EventTarget() as HTMLImageElement,
      video: () => clip as unknown as HTMLVideoElement,
    });
    studio.update([{ file: "bg.mp4", kind: "video" }]);
    await insertMediaPreparer(studio, "vid:bg.mp4", { cancelled: false }).prepareFrame!(9);
    expect(clip.seeks).toEqual([1]);
  });

  it("the background clip loops over its duration", async () => {
    const clip = element(4);
    const cache = cacheOf({ "bg.mp4": clip });
    const preparer = insertMediaPreparer(cache, "vid:bg.mp4", { cancelled: false });
    await preparer.prepareFrame!(9);
    await preparer.prepareFrame!(3.999);
    expect(clip.seeks).toEqual([1, 3.99]);
  });

  it("a seek that never lands is given up after 5 s, and a cancel ends the wait at once", async () => {
    vi.useFakeTimers();
    const stuck = element(10, null);
    const cache = cacheOf({ "a.mp4": stuck });
    let done = false;
    const waiting = insertMediaPreparer(cache, "flame", { cancelled: false })
      .prepare(section, 2)
      .then(() => (done = true));
    await vi.advanceTimersByTimeAsync(4900);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    await waiting;

    const controller = new AbortController();
    const cancelled = insertMediaPreparer(cache, "flame", { cancelled: false, signal: controller.signal }).prepare(section, 1);
    controller.abort();
    await vi.advanceTimersByTimeAsync(0);
    await expect(cancelled).resolves.toBeUndefined();
  });
});
