import { describe, expect, it } from "vitest";
import type { ExportExtras, ExportOptions, ExportResult } from "../../export";
import { buildEditTimeline } from "../../model/editList";
import type { ComposeInput, PointerTrack } from "../../render/types";
import { referenceComposeInput, referenceProject } from "../../testing/reference";
import { sendInputs, type EngineJob, type EngineResult } from "../export";
import { runEngineJob, type EngineJobDeps, type EngineVideo } from "./runJob";

const result: ExportResult = {
  frames: 120,
  seconds: 2,
  source: "decode",
  hardwareEncoder: false,
  encoderNote: "software encoder",
  codec: "avc1.640028",
  sharpened: false,
  bytes: 2_000_000,
  bitrate: 5_000_000,
  profile: { decode: 1, compose: 1, capture: 0, encoder: 0 },
  streamed: false,
  sources: { recording: "decode" },
  fallbacks: [],
};

// The studio's inputs: the reference edit with a webcam take whose segments the user removed (a
// fresh derivation would give it one), a cropped picture, and a microphone with its gate up.
function studioInputs(style: Partial<ComposeInput["style"]> = {}) {
  const project = referenceProject();
  const compose: ComposeInput = { ...referenceComposeInput(project), webcamSegs: [] };
  compose.style = { ...compose.style, ...style };
  return {
    compose,
    track: compose.track,
    pictureSize: { w: 1600, h: 900 },
    sourceOffset: { x: 160, y: 90 },
    aspect: 16 / 9,
    entries: buildEditTimeline(project.clips, project.inserts).entries,
    sourceUrl: "http://asset/rec.mp4",
    layers: [
      {
        kind: "mic" as const,
        url: "http://asset/rec.mic.wav",
        startVideoSec: -0.25,
        enabled: true,
        volume: 1.2,
        gate: 0.4,
        normalize: false,
      },
      {
        kind: "system" as const,
        url: "http://asset/rec.system.wav",
        startVideoSec: 0,
        enabled: false,
        volume: 1,
        gate: 0,
        normalize: false,
      },
    ],
    webcamTake: { startVideoSec: 0.5 },
    webcamUrl: "http://asset/rec.webcam.webm",
    mediaUrls: {},
  };
}

/** The job as the program hands it over: the studio's JSON, read back. */
function jobOf(inputs: ReturnType<typeof studioInputs>): EngineJob {
  const job: EngineJob = {
    dir: "/v",
    name: "take",
    inputs: sendInputs(inputs),
    choice: { height: "source", fps: 30, quality: "good", sharpen: 0 },
    path: "/home/u/out.mp4",
  };
  return JSON.parse(JSON.stringify(job)) as EngineJob;
}

interface FakeVideo extends EngineVideo {
  released: boolean;
}

// Media elements that load (or fail) a turn after their source is set; a URL in `fails` errors, one
// in `hangs` never answers.
function fakeVideo(fails: Set<string>, hangs: Set<string>): FakeVideo {
  const el = Object.assign(new EventTarget(), {
    crossOrigin: null as string | null,
    preload: "",
    muted: false,
    currentTime: 0,
    duration: NaN,
    videoWidth: 0,
    videoHeight: 0,
    paused: true,
    released: false,
    srcValue: "",
    pause() {
      this.paused = true;
    },
    async play() {
      this.paused = false;
    },
    load() {},
    removeAttribute(name: string) {
      if (name === "src") el.released = true;
    },
  });
  Object.defineProperty(el, "src", {
    get: () => el.srcValue,
    set(url: string) {
      el.srcValue = url;
      if (hangs.has(url)) return;
      queueMicrotask(() => {
        if (fails.has(url)) return void el.dispatchEvent(new Event("error"));
        Object.assign(el, { duration: 30, videoWidth: 1920, videoHeight: 1080 });
        el.dispatchEvent(new Event("loadedmetadata"));
      });
    },
  });
  return el as unknown as FakeVideo;
}

function engine(job: EngineJob, exportVideo: () => Promise<ExportResult> = async () => result) {
  const fails = new Set<string>();
  const hangs = new Set<string>();
  const videos: FakeVideo[] = [];
  const seen: { video: EngineVideo; project: ComposeInput; track: PointerTrack; options: ExportOptions; extras: ExportExtras }[] =
    [];
  const finished: ({ result: EngineResult } | { error: string })[] = [];
  const progress: number[] = [];
  const pictures: string[] = [];
  const cache = { files: [] as string[], ready: new Set<string>(), cleared: false };
  const clock = { now: 0 };
  const deps: EngineJobDeps = {
    job: async () => job,
    progress: async (p) => void progress.push(p),
    finish: async (outcome) => void finished.push(outcome),
    createVideo: () => {
      const el = fakeVideo(fails, hangs);
      videos.push(el);
      return el;
    },
    decodeSound: async (url) => {
      if (fails.has(url)) throw new Error(`could not read ${url} (404)`);
      return { decoded: url } as unknown as AudioBuffer;
    },
    cleanUpSound: (raw, options) => ({ cleaned: raw, options }) as unknown as AudioBuffer,
    loadPicture: async (key, path) => {
      pictures.push(`${key} ${path}`);
      return true;
    },
    loadSticker: async () => null,
    fileUrl: (dir, file) => `http://asset${dir}/${file}`,
    run: {
      exportVideo: async (video, project, track, options, extras = {}) => {
        seen.push({ video: video as EngineVideo, project, track, options, extras });
        options.onProgress?.(0.5, "Rendering · 0:01 left");
        return exportVideo();
      },
      now: () => 1,
      log: () => {},
    },
    media: () => ({
      update: (wanted) => void (cache.files = wanted.map((w) => w.file)),
      get: (file) => (cache.ready.has(file) ? { source: {} as CanvasImageSource, width: 1, height: 1 } : undefined),
      video: () => null,
      clear: () => void (cache.cleared = true),
    }),
    engine: "Chromium 156",
    // Deadlines pass on this clock; a wait gives every load that has answered its turn first.
    now: () => clock.now,
    sleep: (ms) =>
      new Promise((resolve) =>
        setTimeout(() => {
          clock.now += ms;
          resolve();
        }, 1),
      ),
  };
  return { deps, videos, seen, finished, progress, pictures, cache, fails, hangs };
}

describe("the export engine's page", () => {
  it("exports the studio's inputs as they were sent, loading only the files they name", async () => {
    const inputs = studioInputs({ background: "img:/p/bg.png", cursorStyle: "custom", cursorImage: "/p/hand.png" });
    const e = engine(jobOf(inputs));
    const outcome = await runEngineJob(e.deps);
    expect(outcome).toEqual({ result: { ...result, engine: "Chromium 156" } });
    expect(e.finished).toEqual([outcome]);
    expect(e.seen).toHaveLength(1);
    const { video, project, track, options, extras } = e.seen[0];
    // Drawn from what the studio holds: its removed webcam segments stay removed, its smoothed track stays.
    expect(project).toEqual(inputs.compose);
    expect(project.webcamSegs).toEqual([]);
    expect(track).toEqual(inputs.track);
    expect(project.track).toBe(track);
    expect(options).toMatchObject({
      width: 1600,
      height: 900,
      fps: 30,
      path: "/home/u/out.mp4",
      quality: "good",
      sourceRect: { x: 160, y: 90, w: 1600, h: 900 },
      sourceUrl: "http://asset/rec.mp4",
    });
    expect(options.entries).toEqual(inputs.entries);
    // The enabled microphone, decoded here and gated as set; the disabled layer is not read.
    expect(extras.audio).toEqual([
      {
        buffer: { cleaned: { decoded: "http://asset/rec.mic.wav" }, options: { gate: 0.4, normalize: false } },
        startVideoSec: -0.25,
        volume: 1.2,
      },
    ]);
    expect(e.videos.map((v) => v.src)).toEqual(["http://asset/rec.mp4", "http://asset/rec.webcam.webm"]);
    expect(video).toBe(e.videos[0]);
    expect(extras.webcam).toMatchObject({ el: e.videos[1], startVideoSec: 0.5, url: "http://asset/rec.webcam.webm" });
    expect(e.pictures).toEqual(["img:/p/bg.png /p/bg.png", "cur:/p/hand.png /p/hand.png"]);
    expect(e.progress).toContain(0.5);
    // Everything the page loaded is let go.
    expect(e.videos.every((v) => v.released)).toBe(true);
    expect(e.cache.cleared).toBe(true);
  });

  it("the sections' media that does not come in time is drawn as it stands and named", async () => {
    const inputs = studioInputs({ background: "vid:clip.mp4" });
    const e = engine(jobOf(inputs));
    const outcome = await runEngineJob(e.deps);
    expect(e.cache.files).toEqual(["clip.mp4"]);
    expect("result" in outcome && outcome.result.fallbacks).toEqual([{ kind: "picture", what: "clip.mp4" }]);
  });

  it.each([
    ["the recording does not load", "fails", "http://asset/rec.mp4", "The recording did not load in the export engine."],
    ["the recording never answers", "hangs", "http://asset/rec.mp4", "The recording did not load in the export engine."],
    [
      "the webcam take does not load",
      "fails",
      "http://asset/rec.webcam.webm",
      "The webcam take did not load in the export engine.",
    ],
    [
      "the sound does not load",
      "fails",
      "http://asset/rec.mic.wav",
      "The sound of the recording did not load in the export engine: could not read http://asset/rec.mic.wav (404)",
    ],
  ] as const)("%s: the program hears why, and nothing is exported", async (_, how, url, error) => {
    const e = engine(jobOf(studioInputs()));
    e[how].add(url);
    await runEngineJob(e.deps);
    expect(e.finished).toEqual([{ error }]);
    expect(e.seen).toEqual([]);
    expect(e.videos.every((v) => v.released)).toBe(true);
  });

  it("a failed export reaches the program as its message", async () => {
    const e = engine(jobOf(studioInputs()), async () =>
      Promise.reject(new Error("No supported H.264 encoder configuration found.")),
    );
    await runEngineJob(e.deps);
    expect(e.finished).toEqual([{ error: "No supported H.264 encoder configuration found." }]);
  });

  it("a finish the program refuses is reported, to the program and on the page", async () => {
    const e = engine(jobOf(studioInputs()));
    const finish = e.deps.finish;
    let refused = false;
    e.deps.finish = async (outcome) => {
      await finish(outcome);
      if (!refused) {
        refused = true;
        throw new Error("result too large");
      }
    };
    const outcome = await runEngineJob(e.deps);
    const error = "The export engine could not report how the export ended: result too large";
    expect(outcome).toEqual({ error });
    expect(e.finished).toEqual([{ result: { ...result, engine: "Chromium 156" } }, { error }]);
  });

  it("a job the program cannot give is a failure too", async () => {
    const e = engine(jobOf(studioInputs()));
    e.deps.job = async () => Promise.reject("no export is running");
    await runEngineJob(e.deps);
    expect(e.finished).toEqual([{ error: "no export is running" }]);
  });
});
