// The studio's export action: the output size, the save dialog, the media the frames need
// positioned for each frame, the run with its progress, and its result or error for the dialog.
import { revealInExplorer, saveFileDialog, type SaveDialogOptions } from "../../bridge";
import {
  exportVideo,
  nativeExportSize,
  newCancelToken,
  seekQuietly,
  timingSummary,
  type CancelToken,
  type ExportExtras,
  type ExportMediaElement,
  type ExportOptions,
  type ExportResult,
  type InsertMediaPreparer,
  fallbackNote,
} from "../../export";
import type { SeekableVideo, SeekOptions } from "../../media/frames";
import type { EditEntry } from "../../model/editList";
import type { Section } from "../../model/elements/section";
import { clipFileOf } from "../../render/drawers/background";
import { sectionMediaTime } from "../../render/drawers/sections/drawSection";
import type { ComposeInput, MediaFrame, PointerTrack } from "../../render/types";
import type { ExportChoice } from "./ExportDialog";
import { codecLabel, engineName, exportEngine, type EngineJob, type ExportEngine } from "./engine";
import { sendInputs, type SentLayer } from "./sent";

/** The studio's media cache as the export reads it: frames by file, and the video elements behind them. */
export interface ExportMediaCache {
  get(file: string): MediaFrame | undefined;
  video(file: string): (SeekableVideo & { pause(): void }) | null;
}

/** What the export takes from the editor when it starts. */
export interface ExportRunInputs {
  compose: ComposeInput | null;
  /** The drawing track. */
  track: PointerTrack | null;
  video: ExportMediaElement | null;
  pictureSize: { w: number; h: number };
  /** Where the picture starts in the video's pixels. */
  sourceOffset: { x: number; y: number };
  /** The project's aspect ratio (width / height). */
  aspect: number;
  /** The recording's name as the library shows it (may be empty). */
  recordingName: string;
  /** The edit's entries, in output order. */
  entries: readonly EditEntry[];
  /** The recording's asset URL. */
  sourceUrl: string;
  /** The sound layers with the buffers in use. */
  layers: readonly (SentLayer & { buffer: AudioBuffer })[];
  audioElements: ReadonlyMap<string, { pause(): void }>;
  webcamElement: ExportMediaElement | null;
  webcamTake: { startVideoSec: number } | null;
  /** The webcam take's asset URL, for decoding it in order; empty: its element is seeked. */
  webcamUrl: string;
  /** Asset URLs of the imported videos the sections and the background play, by file. */
  mediaUrls: Readonly<Record<string, string>>;
  /** Where the export engine finds the recording's files; none: the export runs here only. */
  job: Pick<EngineJob, "dir"> | null;
  media: ExportMediaCache;
  playing: boolean;
  stopPlayback(): void;
  resumePlayback(): void;
}

/** The dialog's state as the run changes it. */
export interface ExportRunState {
  running: boolean;
  progress: number;
  stage: string;
  error: string | null;
  donePath: string | null;
  doneNote: string | null;
  /** Said while the export runs in this page because no export engine could take it. */
  pathNote: string | null;
  cancel: CancelToken | null;
}

export const idleExportState = (): ExportRunState => ({
  running: false,
  progress: 0,
  stage: "",
  error: null,
  donePath: null,
  doneNote: null,
  pathNote: null,
  cancel: null,
});

export interface ExportRunDeps {
  save(options: SaveDialogOptions): Promise<string | null>;
  exportVideo: typeof exportVideo;
  /** Where the export runs first; none: in this page. */
  engine?: ExportEngine | null;
  /** The engine this page runs in. */
  pageEngine?: string;
  now(): number;
  log(line: string): void;
}

export const SLOWER_PATH_NOTE = "No export engine is available: exporting in this window, the slower path.";

export const pageExportRunDeps: ExportRunDeps = {
  save: saveFileDialog,
  exportVideo: (video, project, track, options, extras) => exportVideo(video, project, track, options, extras),
  engine: exportEngine(),
  pageEngine: typeof navigator === "undefined" ? undefined : engineName(navigator.userAgent),
  now: () => Date.now(),
  log: (line) => console.log(line),
};

export const revealExport = (path: string) => revealInExplorer(path);

/** The file the save dialog proposes: the recording's name made safe, then the time. */
export function defaultExportName(recordingName: string, nowMs: number): string {
  const name = recordingName.trim() || "pelko";
  return `${name.replace(/[\\/:*?"<>|]+/g, "-")}-${nowMs}.mp4`;
}

// Imported media that does not land in time is drawn as it stands rather than holding the export.
const MEDIA_SEEK_TIMEOUT_MS = 5000;

/** Seeks imported media for a frame: at once when already within 0.02 s. */
async function seekMedia(el: SeekableVideo, t: number, options: SeekOptions): Promise<void> {
  if (Math.abs(el.currentTime - t) <= 0.02) return;
  await seekQuietly(el, t, options);
}

/** Positions the sections' videos and the background clip for each frame, from the media cache. */
export function insertMediaPreparer(cache: ExportMediaCache, background: string, token: CancelToken): InsertMediaPreparer {
  const options: SeekOptions = { signal: token.signal, timeoutMs: MEDIA_SEEK_TIMEOUT_MS };
  const videoOf = (file: string) => cache.video(file);
  const clip = clipFileOf(background);
  return {
    get: (file) => cache.get(file),
    async prepare(section: Section, local: number) {
      for (let i = 0; i < section.media.length; i++) {
        const item = section.media[i];
        const el = item.kind === "video" ? videoOf(item.file) : null;
        if (!el) continue;
        el.pause();
        const d = Number.isFinite(el.duration) && el.duration > 0 ? el.duration : 1;
        await seekMedia(el, Math.min(sectionMediaTime(section, i, local), Math.max(0, d - 0.01)), options);
      }
    },
    async prepareFrame(t: number) {
      const el = clip ? videoOf(clip) : null;
      if (!el) return;
      el.pause();
      const d = el.duration;
      await seekMedia(el, Number.isFinite(d) && d > 0 ? Math.min(t % d, d - 0.01) : 0, options);
    },
  };
}

function clock(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

/** Where a run was made: "export engine (Chromium 156)" or "this window (…)". */
function madeIn(engine: string | undefined, inEngine: boolean): string {
  const where = inEngine ? "export engine" : "this window";
  return engine ? `${where} (${engine})` : where;
}

/** "[export] decoded in order: recording, a.mp4 · seeked: b.webm", the videos as they were first read. */
function sourcesLine(sources: ExportResult["sources"] | undefined): string {
  const files = Object.entries(sources ?? {});
  const decoded = files.filter(([, how]) => how === "decode").map(([file]) => file);
  const seeked = files.filter(([, how]) => how === "seek").map(([file]) => file);
  return `[export] decoded in order: ${decoded.join(", ") || "none"}${seeked.length ? ` · seeked: ${seeked.join(", ")}` : ""}`;
}

function resultLines(r: ExportResult, width: number, height: number, fps: number, where: string): string[] {
  const speed = r.frames / fps / Math.max(0.001, r.seconds);
  const realtime = speed >= 1 ? `${speed.toFixed(1)}×` : `${Math.round(speed * 100)}%`;
  return [
    `[export] ${width}×${height}@${fps} in ${clock(r.seconds)} (${realtime} realtime) · ${r.hardwareEncoder ? "hardware" : "software"} encoder · ${codecLabel(r.codec)} · ${where}`,
    `[export] ${r.source === "decode" ? "sequential decode" : "frame seeks"} · ${r.sharpened ? "sharpened" : "no sharpen"} · ${r.encoderNote} · ${Math.round(r.bitrate / 1_000_000)} Mbps asked · ${timingSummary(r.profile)}`,
    sourcesLine(r.sources),
  ];
}

/**
 * Runs one export for the dialog's choice. `update` receives each change of the dialog's state;
 * the token in `cancel` is what the dialog's Cancel sets.
 */
export async function runExport(
  choice: ExportChoice,
  inputs: ExportRunInputs,
  update: (patch: Partial<ExportRunState>) => void,
  deps: ExportRunDeps = pageExportRunDeps,
): Promise<void> {
  const { compose, video, track } = inputs;
  if (!compose || !video || !track) return;
  update({ error: null });

  const { w: pw, h: ph } = inputs.pictureSize;
  const aspect = Number.isFinite(inputs.aspect) && inputs.aspect > 0 ? inputs.aspect : 16 / 9;
  const M =
    choice.height === "native"
      ? nativeExportSize(pw, ph, aspect, compose.style.padding).h
      : choice.height === "source"
        ? ph
        : choice.height;
  const width = Math.round((M * aspect) / 2) * 2;
  const height = Math.round(M / 2) * 2;

  const path = await deps.save({
    title: "Export MP4",
    defaultPath: defaultExportName(inputs.recordingName, deps.now()),
    filters: [{ name: "MP4 video", extensions: ["mp4"] }],
  });
  if (!path) return;

  const token = newCancelToken();
  update({ running: true, progress: 0, stage: "Preparing", pathNote: null, cancel: token });
  const wasPlaying = inputs.playing;
  inputs.stopPlayback();
  inputs.audioElements.forEach((el) => el.pause());
  inputs.webcamElement?.pause();

  const onProgress = (progress: number, stage: string) => update({ progress, stage });
  const options: ExportOptions = {
    width,
    height,
    fps: choice.fps,
    path,
    sourceRect: { x: inputs.sourceOffset.x, y: inputs.sourceOffset.y, w: pw, h: ph },
    entries: inputs.entries,
    sourceUrl: inputs.sourceUrl,
    sharpen: choice.sharpen,
    quality: choice.quality,
    cancelToken: token,
    onProgress,
  };
  const extras: ExportExtras = {
    audio: inputs.layers
      .filter((l) => l.enabled)
      .map((l) => ({ buffer: l.buffer, startVideoSec: l.startVideoSec, volume: l.volume })),
    webcam:
      inputs.webcamElement && inputs.webcamTake && compose.style.webcam.enabled
        ? {
            el: inputs.webcamElement,
            startVideoSec: inputs.webcamTake.startVideoSec,
            ...(inputs.webcamUrl ? { url: inputs.webcamUrl } : {}),
          }
        : null,
    insertMedia: insertMediaPreparer(inputs.media, compose.style.background, token),
    mediaUrls: inputs.mediaUrls,
  };
  const inPage = async (): Promise<{ result: ExportResult; where: string }> => ({
    result: await deps.exportVideo(video, compose, track, options, extras),
    where: madeIn(deps.pageEngine, false),
  });
  const run = async (): Promise<{ result: ExportResult; where: string }> => {
    if (!deps.engine || !inputs.job) return inPage();
    // The engine draws what the studio holds now, as it holds it.
    const job: EngineJob = {
      dir: inputs.job.dir,
      name: inputs.recordingName,
      choice,
      path,
      inputs: sendInputs({ ...inputs, compose, track }),
    };
    const outcome = await deps.engine.run(job, onProgress, token);
    if (outcome.kind === "done") return { result: outcome.result, where: madeIn(outcome.result.engine, true) };
    deps.log(`[export] the export engine is not available (${outcome.reason}); exporting in this window`);
    // An engine that is there but would not start says why, so that it can be mended.
    update({ pathNote: outcome.failedStart ? `${SLOWER_PATH_NOTE} ${outcome.reason}` : SLOWER_PATH_NOTE });
    return inPage();
  };
  try {
    const { result, where } = await run();
    const made = `${width}×${height} · ${choice.fps} fps · ${(result.bytes / 1_048_576).toFixed(1)} MB · ${codecLabel(result.codec)} · ${where}`;
    // What the frames were drawn without goes in the note too: the file is done but not as asked.
    const stood = fallbackNote(result.fallbacks ?? []);
    const note = stood ? `${made}. ${stood}` : made;
    resultLines(result, width, height, choice.fps, where).forEach(deps.log);
    update({ donePath: path, doneNote: note });
  } catch (error) {
    const text = String(error);
    if (!text.includes("cancelled")) update({ error: text });
  } finally {
    update({ running: false, cancel: null });
    if (wasPlaying) inputs.resumePlayback();
  }
}
