// The reference edit exported three ways, with the frames handed to the encoder read back: composed
// on the page, on one of the export's workers, and in the export engine's path (the job the
// studio sends, read back from its JSON, run by the engine's page). The recording and the webcam
// take are painted for each time asked, so every way draws from the very same pictures.
import { exportVideo, pageExportPlatform, type ExportPlatform } from "../../../src/export";
import type { FrameSource } from "../../../src/media/frames";
import { registerStandInFonts } from "../../../src/media/fonts";
import type { EditEntry } from "../../../src/model/editList";
import { runEngineJob, type EngineJobDeps, type EngineVideo } from "../../../src/studio/engine/runJob";
import {
  runExport,
  type EngineJob,
  type ExportEngine,
  type ExportRunDeps,
  type ExportRunInputs,
} from "../../../src/studio/export";
import {
  REFERENCE_H,
  REFERENCE_W,
  WEBCAM_H,
  WEBCAM_W,
  paintReferencePicture,
  paintReferenceWebcam,
  referenceComposeInput,
  referenceProject,
} from "../../../src/testing/reference";

export const FPS = 30;
const [W, H] = [960, 540];

export interface Shot {
  /** What the frame shows. */
  what: string;
  /** Source time of a video frame, or the local time of the section. */
  t: number;
  section?: boolean;
}

export type Way = "page" | "worker" | "engine";

/** How two ways' frames at one shot differ. */
export interface Difference {
  /** The largest difference of one channel. */
  maxDiff: number;
  /** Pixels that differ at all. */
  pixels: number;
}

/** The shots sharpened on the page (the WebGL pass) and on workers (their kernel), and not at all. */
export interface Sharpened {
  pageWorker: Difference[];
  /** How far sharpening moved the page's frames. */
  pageUnsharpened: Difference[];
  notes: { page: string; worker: string };
}

export interface ThreeWays {
  /** Per shot. */
  pageWorker: Difference[];
  workerEngine: Difference[];
  pageEngine: Difference[];
  /** Pixels of each shot's frame that differ from the shot before's (on the page): each frame is its own. */
  fromPrevious: number[];
  /** What each export logged of itself. */
  notes: Record<Way, string>;
}

declare global {
  interface Window {
    exportThreeWays(shots: Shot[]): Promise<ThreeWays>;
    exportSharpened(shots: Shot[], amount: number): Promise<Sharpened>;
  }
}

registerStandInFonts();

/** Frames of one video time each, and the section from its start to the shot's local time. */
function editOf(shots: Shot[]): { entries: EditEntry[]; indices: number[] } {
  const project = referenceProject();
  const entries: EditEntry[] = [];
  const indices: number[] = [];
  let frames = 0;
  for (const shot of shots) {
    if (shot.section) {
      entries.push({ kind: "insert", insert: project.inserts[0] });
      indices.push(frames + Math.round(shot.t * FPS));
      frames += Math.floor(Math.max(0.05, project.inserts[0].duration) * FPS);
    } else {
      entries.push({ kind: "video", start: shot.t, end: shot.t + 1 / FPS, speed: 1 });
      indices.push(frames);
      frames += 1;
    }
  }
  return { entries, indices };
}

// Frames as the decoders hand them out: a VideoFrame that the source owns until the next.
function paintedSource(width: number, height: number, paint: typeof paintReferencePicture): FrameSource & { duration: number } {
  const g = new OffscreenCanvas(width, height).getContext("2d")!;
  let frame: VideoFrame | null = null;
  return {
    kind: "decode",
    width,
    height,
    duration: 60,
    at: async (t) => {
      paint(g, t);
      frame?.close();
      frame = new VideoFrame(g.canvas, { timestamp: Math.round(t * 1e6) });
      return frame;
    },
    close: () => frame?.close(),
  };
}

/** An element standing in for a loaded video: the export only pauses it and reads its length. */
function loadedElement(): EngineVideo {
  const el = Object.assign(new EventTarget(), {
    crossOrigin: null as string | null,
    preload: "",
    muted: true,
    currentTime: 0,
    duration: 60,
    videoWidth: REFERENCE_W,
    videoHeight: REFERENCE_H,
    paused: true,
    pause() {},
    play: async () => {},
    load() {},
    removeAttribute() {},
  });
  Object.defineProperty(el, "src", {
    get: () => "",
    set: () => queueMicrotask(() => el.dispatchEvent(new Event("loadedmetadata"))),
  });
  return el as unknown as EngineVideo;
}

/** The page's export platform drawing from the painted takes, reading back the frames at `indices`. */
function platform(
  indices: number[],
  into: Uint8ClampedArray[],
  workers: "none" | "one" | "two" | "engine's choice",
): ExportPlatform {
  const base = pageExportPlatform();
  const reader = new OffscreenCanvas(W, H).getContext("2d", { willReadFrequently: true })!;
  const Frame = base.VideoFrame;
  class ReadBack {
    constructor(image: CanvasImageSource, init: VideoFrameInit) {
      const at = indices.indexOf(Math.round(((init.timestamp ?? 0) * FPS) / 1e6));
      if (at >= 0) {
        reader.drawImage(image, 0, 0);
        into[at] = reader.getImageData(0, 0, W, H).data;
      }
      return new Frame(image, init);
    }
  }
  const pool = base.workers!;
  return {
    ...base,
    VideoFrame: ReadBack as unknown as ExportPlatform["VideoFrame"],
    pickFrameSource: async () => paintedSource(REFERENCE_W, REFERENCE_H, paintReferencePicture),
    openInOrder: async () => paintedSource(WEBCAM_W, WEBCAM_H, paintReferenceWebcam),
    workers:
      workers === "none"
        ? undefined
        : workers === "engine's choice"
          ? pool
          : { ...pool, pool: (setup) => pool.pool(setup, workers === "one" ? 1 : 2) },
    sink: { exportBegin: async () => {}, exportChunk: async () => {}, exportEnd: async () => {}, exportAbort: async () => {} },
  };
}

function studioInputs(entries: EditEntry[]): ExportRunInputs {
  const compose = referenceComposeInput();
  return {
    compose,
    track: compose.track,
    video: loadedElement(),
    pictureSize: { w: REFERENCE_W, h: REFERENCE_H },
    sourceOffset: { x: 0, y: 0 },
    aspect: 16 / 9,
    recordingName: "reference",
    entries,
    sourceUrl: "http://reference/rec.mp4",
    layers: [],
    audioElements: new Map(),
    webcamElement: loadedElement(),
    webcamTake: { startVideoSec: 0 },
    webcamUrl: "http://reference/rec.webcam.webm",
    mediaUrls: {},
    job: null,
    media: { get: () => undefined, video: () => null },
    playing: false,
    stopPlayback: () => {},
    resumePlayback: () => {},
  };
}

const choice = { height: H, fps: FPS, quality: "good", sharpen: 0 } as const;

async function studioRun(
  entries: EditEntry[],
  P: ExportPlatform | null,
  engine: ExportEngine | null,
  sharpen = 0,
): Promise<string> {
  let error: string | null = null;
  let note = "";
  const deps: ExportRunDeps = {
    save: async () => "/reference/out.mp4",
    exportVideo: (video, project, track, options, extras) => {
      if (!P) throw new Error("the engine's run came back to the studio's page");
      return exportVideo(video, project, track, options, extras, P);
    },
    engine,
    now: () => 0,
    log: (line) => void (note += `${line}\n`),
  };
  await runExport(
    { ...choice, sharpen },
    { ...studioInputs(entries), job: engine ? { dir: "/reference" } : null },
    (patch) => {
      if (patch.error) error = patch.error;
    },
    deps,
  );
  if (error) throw new Error(error);
  return note;
}

/** The engine as the program runs it: the job's JSON, read back by the engine's page. */
function engineOf(P: ExportPlatform): ExportEngine {
  return {
    async run(job: EngineJob, onProgress) {
      const text = JSON.stringify(job);
      const deps: EngineJobDeps = {
        job: async () => JSON.parse(text) as EngineJob,
        progress: async (p, stage) => onProgress(p, stage),
        finish: async () => {},
        createVideo: loadedElement,
        decodeSound: async () => Promise.reject(new Error("the reference edit has no sound")),
        cleanUpSound: (raw) => raw,
        loadPicture: async () => false,
        loadSticker: async () => null,
        fileUrl: (dir, file) => `${dir}/${file}`,
        run: {
          exportVideo: (video, project, track, options, extras) => exportVideo(video, project, track, options, extras, P),
          now: () => 0,
          log: () => {},
        },
        media: () => ({ update: () => {}, get: () => undefined, video: () => null, clear: () => {} }),
        engine: "this browser",
        now: () => performance.now(),
        sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      };
      const outcome = await runEngineJob(deps);
      if ("error" in outcome) throw new Error(outcome.error);
      return { kind: "done", result: outcome.result };
    },
  };
}

function difference(a: Uint8ClampedArray | undefined, b: Uint8ClampedArray | undefined): Difference {
  if (!a || !b) return { maxDiff: 255, pixels: W * H };
  let maxDiff = 0;
  let pixels = 0;
  for (let i = 0; i < a.length; i += 4) {
    let d = 0;
    for (let k = i; k < i + 4; k++) d = Math.max(d, Math.abs(a[k] - b[k]));
    if (d > 0) pixels++;
    maxDiff = Math.max(maxDiff, d);
  }
  return { maxDiff, pixels };
}

window.exportThreeWays = async (shots) => {
  const { entries, indices } = editOf(shots);
  const frames: Record<Way, Uint8ClampedArray[]> = { page: [], worker: [], engine: [] };
  const notes = {
    page: await studioRun(entries, platform(indices, frames.page, "none"), null),
    worker: await studioRun(entries, platform(indices, frames.worker, "one"), null),
    engine: await studioRun(entries, null, engineOf(platform(indices, frames.engine, "engine's choice"))),
  };
  const per = (a: Way, b: Way) => shots.map((_, i) => difference(frames[a][i], frames[b][i]));
  return {
    pageWorker: per("page", "worker"),
    workerEngine: per("worker", "engine"),
    pageEngine: per("page", "engine"),
    fromPrevious: shots.map((_, i) => (i === 0 ? -1 : difference(frames.page[i], frames.page[i - 1]).pixels)),
    notes,
  };
};

window.exportSharpened = async (shots, amount) => {
  const { entries, indices } = editOf(shots);
  const frames: Record<"page" | "worker" | "unsharpened", Uint8ClampedArray[]> = { page: [], worker: [], unsharpened: [] };
  const notes = {
    page: await studioRun(entries, platform(indices, frames.page, "none"), null, amount),
    // Two workers, which sharpen their own frames (one leaves it to the page's pass).
    worker: await studioRun(entries, platform(indices, frames.worker, "two"), null, amount),
  };
  await studioRun(entries, platform(indices, frames.unsharpened, "none"), null);
  return {
    pageWorker: shots.map((_, i) => difference(frames.page[i], frames.worker[i])),
    pageUnsharpened: shots.map((_, i) => difference(frames.page[i], frames.unsharpened[i])),
    notes,
  };
};
