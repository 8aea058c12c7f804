// The export engine's page: it asks the program for the job, opens the recording as the studio
// does (the studio's own session, with the project the studio sent), waits for everything the
// frames need, runs the studio's export and says how it ended.
import { exportEngineFinish, exportEngineJob, exportEngineProgress } from "../../bridge/commands";
import { recordingFileUrl } from "../../bridge/assets";
import type { ExportResult } from "../../export";
import { MediaCache, wantedMedia } from "../../media/mediaCache";
import { programEditorDeps, type EditorDeps } from "../editor/deps";
import { editorExportInputs } from "../editor/EditorExport";
import { createEditorSession } from "../editor/session";
import {
  engineName,
  pageExportRunDeps,
  runExport,
  type EngineJob,
  type EngineResult,
  type ExportRunDeps,
  type ExportRunState,
} from "../export";
import { PendingWork, settle, settlingDeps, type SettleOptions } from "./settle";

const LOAD_TIMEOUT_MS = 120_000;
const MEDIA_TIMEOUT_MS = 15_000;

export interface EngineJobDeps {
  job(): Promise<EngineJob>;
  progress(progress: number, stage: string): Promise<void>;
  finish(outcome: { result: EngineResult } | { error: string }): Promise<void>;
  editor: EditorDeps;
  run: Pick<ExportRunDeps, "exportVideo" | "now" | "log">;
  media(dir: string): Pick<MediaCache, "update" | "get" | "video" | "clear">;
  engine: string;
  settle: SettleOptions;
}

export const programEngineJobDeps = (): EngineJobDeps => ({
  job: () => exportEngineJob<EngineJob>(),
  progress: exportEngineProgress,
  finish: exportEngineFinish,
  editor: programEditorDeps,
  run: pageExportRunDeps,
  media: (dir) => new MediaCache((file) => recordingFileUrl(dir, file)),
  engine: engineName(navigator.userAgent),
  settle: {
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: () => Date.now(),
    timeoutMs: LOAD_TIMEOUT_MS,
  },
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

async function exportJob(job: EngineJob, deps: EngineJobDeps): Promise<EngineResult> {
  const work = new PendingWork();
  const session = createEditorSession(job.meta, job.dir, settlingDeps(deps.editor, job.projectText, work), {
    onBack: () => {},
    onRenamed: () => {},
  });
  const media = deps.media(job.dir);
  try {
    await settle(
      work,
      () => {
        const s = session.state.get();
        return s.ready && s.projectLoaded && s.track !== null;
      },
      "The recording did not load in the export engine.",
      deps.settle,
    );
    const s = session.state.get();
    const wanted = wantedMedia(s.inserts, s.style.background);
    media.update(wanted);
    // Media that does not load is drawn as the studio would draw it (as it stands), and named.
    await settle(work, () => wanted.every((w) => media.get(w.file) !== undefined), "", {
      ...deps.settle,
      timeoutMs: MEDIA_TIMEOUT_MS,
    }).catch(() => {});
    const notReady = wanted.filter((w) => media.get(w.file) === undefined).map((w) => w.file);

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
    await runExport(job.choice, editorExportInputs(session, null, media, job.name), update, runDeps);
    if (failure !== null) throw new Error(String(failure).replace(/^Error: /, ""));
    if (result === null) throw new Error("The export did not run.");
    const done = result as ExportResult;
    const unready = notReady.map((file) => ({ kind: "picture" as const, what: file }));
    return { ...done, fallbacks: [...unready, ...(done.fallbacks ?? [])], engine: deps.engine };
  } finally {
    media.clear();
    session.close();
  }
}
