import { describe, expect, it } from "vitest";
import type { ExportOptions, ExportResult } from "../../export";
import { recordingEntry } from "../../testing/recordings";
import { World } from "../editor/fakes";
import type { EngineJob, EngineResult } from "../export";
import { runEngineJob, type EngineJobDeps } from "./runJob";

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
const job: EngineJob = {
  meta: recordingEntry(1_700_000_000_000, { width: 1280, height: 720 }),
  dir: "/v",
  name: "take",
  // The studio's project: a 2x clip, and a webcam take whose segments the user removed.
  projectText: JSON.stringify({
    version: 2,
    kind: "pelko-project",
    clips: [{ id: "a", start: 1, end: 5, speed: 2 }],
    webcamSegs: [],
  }),
  choice: { height: "source", fps: 30, quality: "good", sharpen: 0 },
  path: "/home/u/out.mp4",
};

function engine(exportVideo: () => Promise<ExportResult>) {
  const world = new World();
  const seen: { options: ExportOptions; webcamSegs: readonly unknown[] }[] = [];
  const finished: ({ result: EngineResult } | { error: string })[] = [];
  const progress: number[] = [];
  const deps: EngineJobDeps = {
    job: async () => {
      // The recording's files arrive as the engine asks for them.
      setTimeout(() => {
        world.mouse.resolve({ samples: [], clicks: [], keys: [] });
        world.videos[0].loaded(10);
        world.webcam.resolve({ startVideoSec: 0 });
        setTimeout(() => world.videos[1]?.loaded(8), 20);
      }, 0);
      return job;
    },
    progress: async (p) => void progress.push(p),
    finish: async (outcome) => void finished.push(outcome),
    editor: world.deps(),
    run: {
      exportVideo: async (_video, project, _track, options) => {
        seen.push({ options, webcamSegs: project.webcamSegs });
        options.onProgress?.(0.5, "Rendering · 0:01 left");
        return exportVideo();
      },
      now: () => 1,
      log: () => {},
    },
    media: () => ({ update: () => {}, get: () => undefined, video: () => null, clear: () => {} }),
    engine: "Chromium 156",
    settle: { sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms / 10)), now: () => Date.now(), timeoutMs: 5000 },
  };
  return { deps, world, seen, finished, progress };
}

describe("the export engine's page", () => {
  it("exports what the studio's project holds, to the studio's path, and says so to the program", async () => {
    const e = engine(async () => result);
    const outcome = await runEngineJob(e.deps);
    expect(outcome).toEqual({ result: { ...result, engine: "Chromium 156" } });
    expect(e.finished).toEqual([outcome]);
    expect(e.seen).toHaveLength(1);
    const { options, webcamSegs } = e.seen[0];
    expect(options).toMatchObject({ width: 1280, height: 720, fps: 30, path: "/home/u/out.mp4", quality: "good" });
    expect(options.entries).toEqual([{ kind: "video", start: 1, end: 5, speed: 2 }]);
    // The studio showed no webcam: the engine's own session must not give the take a segment.
    expect(webcamSegs).toEqual([]);
    expect(e.progress).toContain(0.5);
    expect(e.world.writes).toEqual([]);
  });

  it("a failed export reaches the program as its message", async () => {
    const e = engine(async () => Promise.reject(new Error("No supported H.264 encoder configuration found.")));
    await runEngineJob(e.deps);
    expect(e.finished).toEqual([{ error: "No supported H.264 encoder configuration found." }]);
  });

  it("a finish the program refuses is reported, to the program and on the page", async () => {
    const e = engine(async () => result);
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
    const e = engine(async () => result);
    e.deps.job = async () => Promise.reject("no export is running");
    await runEngineJob(e.deps);
    expect(e.finished).toEqual([{ error: "no export is running" }]);
  });
});
