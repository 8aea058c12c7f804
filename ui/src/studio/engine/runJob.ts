// The export engine's page: it asks the program for the job, loads the files the studio's inputs
// name (the recording and the webcam take by URL, the sound, the pictures, the sections' media),
// runs the studio's export on those inputs exactly as they were sent and says how it ended.
import { exportEngineFinish, exportEngineJob, exportEngineProgress, readImageDataUrl } from "../../bridge/commands";
import { recordingFileUrl } from "../../bridge/assets";
import type { ExportMediaElement, ExportResult } from "../../export";
import { cleanUpAudio, wantsCleanUp, type CleanUpOptions } from "../../media/audio";
import { backgroundImage, loadBackgroundImage } from "../../media/backgroundImages";
import { MediaCache, wantedMedia } from "../../media/mediaCache";
import { loadStickerMedia } from "../../media/stickers";
import { styleImages } from "../../render/plan";
import type { ComposeInput } from "../../render/types";
import { decodeSound, pageAudioLoading } from "../audio";
import type { EditorMedia } from "../editor/deps";
import {
  engineName,
  pageExportRunDeps,
  receiveTrack,
  runExport,
  type EngineJob,
  type EngineResult,
  type ExportRunDeps,
  type ExportRunInputs,
  type ExportRunState,
} from "../export";

// The recording's files come from this machine: a minute is long past any that will load.
const LOAD_TIMEOUT_MS = 60_000;
const MEDIA_TIMEOUT_MS = 15_000;
const MEDIA_CHECK_MS = 50;

/** A media element of the engine's page, as the export and its loading use it. */
export type EngineVideo = ExportMediaElement & EditorMedia;

export interface EngineJobDeps {
  job(): Promise<EngineJob>;
  progress(progress: number, stage: string): Promise<void>;
  finish(outcome: { result: EngineResult } | { error: string }): Promise<void>;
  createVideo(): EngineVideo;
  /** The sound file at url, decoded. */
  decodeSound(url: string): Promise<AudioBuffer>;
  cleanUpSound(raw: AudioBuffer, options: CleanUpOptions): AudioBuffer;
  /** Loads the picture at path under key; true once it can be drawn. */
  loadPicture(key: string, path: string): Promise<boolean>;
  loadSticker(file: string, url: string, isGif: boolean): Promise<unknown>;
  fileUrl(dir: string, file: string): string;
  run: Pick<ExportRunDeps, "exportVideo" | "now" | "log">;
  media(dir: string): Pick<MediaCache, "update" | "get" | "video" | "clear">;
  engine: string;
  /** Milliseconds on a steady clock, for the loads' deadlines. */
  now(): number;
  sleep(ms: number): Promise<void>;
}

export const programEngineJobDeps = (): EngineJobDeps => ({
  job: () => exportEngineJob<EngineJob>(),
  progress: exportEngineProgress,
  finish: exportEngineFinish,
  createVideo: () => document.createElement("video"),
  decodeSound: (url) => decodeSound(url, pageAudioLoading),
  cleanUpSound: cleanUpAudio,
  loadPicture: async (key, path) => {
    await loadBackgroundImage(key, await readImageDataUrl(path));
    return backgroundImage(key) !== undefined;
  },
  loadSticker: loadStickerMedia,
  fileUrl: recordingFileUrl,
  run: pageExportRunDeps,
  media: (dir) => new MediaCache((file) => recordingFileUrl(dir, file)),
  engine: engineName(navigator.userAgent),
  now: () => performance.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
});

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** One job from start to its end; what it ends with is also what the program hears. */
export async function runEngineJob(deps: EngineJobDeps): Promise<{ result: EngineResult } | { error: string }> {
  let outcome: { result: EngineResult } | { error: string };
  try {
    outcome = { result: await exportJob(await deps.job(), deps) };
  } catch (error) {
    outcome = { error: message(error) };
  }
  try {
    await deps.finish(outcome);
  } catch (error) {
    // The program did not take the end: it is told that much, so the dialog does not wait on.
    outcome = { error: `The export engine could not report how the export ended: ${message(error)}` };
    deps.run.log(outcome.error);
    await deps.finish(outcome).catch(() => {});
  }
  return outcome;
}

/** `work`, or a failure saying `what` once `ms` have passed on the clock. */
async function within<T>(deps: EngineJobDeps, work: Promise<T>, ms: number, what: string): Promise<T> {
  let late = false;
  const timer = deps.sleep(ms).then(() => {
    late = true;
  });
  const result = await Promise.race([work, timer]);
  if (late) throw new Error(what);
  return result as T;
}

class Loads {
  private readonly elements: EngineVideo[] = [];

  constructor(private readonly deps: EngineJobDeps) {}

  /** A muted element on url once its metadata is in; `what` when it cannot load. */
  async video(url: string, what: string): Promise<EngineVideo> {
    const el = this.deps.createVideo();
    this.elements.push(el);
    el.crossOrigin = "anonymous";
    el.preload = "auto";
    el.muted = true;
    const loaded = new Promise<void>((resolve, reject) => {
      el.addEventListener("loadedmetadata", () => resolve(), { once: true });
      el.addEventListener("error", () => reject(new Error(what)), { once: true });
    });
    el.src = url;
    await within(this.deps, loaded, LOAD_TIMEOUT_MS, what);
    return el;
  }

  /** The enabled layers with their files decoded and cleaned up as the studio's settings say. */
  async sound(layers: EngineJob["inputs"]["layers"]): Promise<ExportRunInputs["layers"]> {
    const { deps } = this;
    return Promise.all(
      layers
        .filter((layer) => layer.enabled)
        .map(async (layer) => {
          const raw = await within(deps, deps.decodeSound(layer.url), LOAD_TIMEOUT_MS, `${layer.url} took too long`).catch(
            (error: unknown) => {
              throw new Error(`The sound of the recording did not load in the export engine: ${message(error)}`);
            },
          );
          const buffer = wantsCleanUp(layer) ? deps.cleanUpSound(raw, { gate: layer.gate, normalize: layer.normalize }) : raw;
          return { ...layer, buffer };
        }),
    );
  }

  /**
   * The style's pictures and the stickers. One that does not load is drawn as the studio would
   * draw it while it loads, and the export names it.
   */
  async pictures(dir: string, compose: ComposeInput): Promise<void> {
    const { deps } = this;
    const loads: Promise<unknown>[] = styleImages(compose.style).map((key) => deps.loadPicture(key, key.slice(4)));
    for (const e of compose.fx) {
      if (e.kind === "sticker" && e.source !== "emoji" && e.file)
        loads.push(deps.loadSticker(e.file, deps.fileUrl(dir, e.file), e.source === "gif"));
    }
    const settled = Promise.all(loads.map((load) => load.catch((error: unknown) => deps.run.log(`[export] ${message(error)}`))));
    await within(deps, settled, MEDIA_TIMEOUT_MS, "the pictures took too long").catch(() => {});
  }

  /** Waits for the media cache's files, within a deadline; answers those that did not come. */
  async media(media: ReturnType<EngineJobDeps["media"]>, files: readonly string[]): Promise<string[]> {
    const { deps } = this;
    const deadline = deps.now() + MEDIA_TIMEOUT_MS;
    const missing = () => files.filter((file) => media.get(file) === undefined);
    while (missing().length > 0 && deps.now() < deadline) await deps.sleep(MEDIA_CHECK_MS);
    return missing();
  }

  release(): void {
    for (const el of this.elements) {
      el.pause();
      el.removeAttribute("src");
      el.load();
    }
  }
}

async function exportJob(job: EngineJob, deps: EngineJobDeps): Promise<EngineResult> {
  const sent = job.inputs;
  const track = receiveTrack(sent.track);
  const compose: ComposeInput = { ...sent.compose, track };
  const loads = new Loads(deps);
  const media = deps.media(job.dir);
  try {
    const wanted = wantedMedia(compose.inserts, compose.style.background);
    media.update(wanted);
    const webcamWanted = sent.webcamTake !== null && sent.webcamUrl !== "";
    const [video, webcam, layers] = await Promise.all([
      loads.video(sent.sourceUrl, "The recording did not load in the export engine."),
      webcamWanted ? loads.video(sent.webcamUrl, "The webcam take did not load in the export engine.") : null,
      loads.sound(sent.layers),
      loads.pictures(job.dir, compose),
    ]);
    // Media that does not load is drawn as the studio would draw it (as it stands), and named.
    const notReady = await loads.media(
      media,
      wanted.map((w) => w.file),
    );

    let result: ExportResult | null = null;
    let failure: string | null = null;
    const runDeps: ExportRunDeps = {
      ...deps.run,
      save: async () => job.path,
      engine: null,
      exportVideo: async (...args) => (result = await deps.run.exportVideo(...args)),
    };
    const update = (patch: Partial<ExportRunState>) => {
      if (patch.progress !== undefined) void deps.progress(patch.progress, patch.stage ?? "").catch(() => {});
      if (patch.error) failure = patch.error;
    };
    const inputs: ExportRunInputs = {
      compose,
      track,
      video,
      pictureSize: sent.pictureSize,
      sourceOffset: sent.sourceOffset,
      aspect: sent.aspect,
      recordingName: job.name,
      entries: sent.entries,
      sourceUrl: sent.sourceUrl,
      layers,
      audioElements: new Map(),
      webcamElement: webcam,
      webcamTake: sent.webcamTake,
      webcamUrl: sent.webcamUrl,
      mediaUrls: sent.mediaUrls,
      job: null,
      media,
      playing: false,
      stopPlayback: () => {},
      resumePlayback: () => {},
    };
    await runExport(job.choice, inputs, update, runDeps);
    if (failure !== null) throw new Error(String(failure).replace(/^Error: /, ""));
    if (result === null) throw new Error("The export did not run.");
    const done = result as ExportResult;
    const unready = notReady.map((file) => ({ kind: "picture" as const, what: file }));
    return { ...done, fallbacks: [...unready, ...(done.fallbacks ?? [])], engine: deps.engine };
  } finally {
    media.clear();
    loads.release();
  }
}
