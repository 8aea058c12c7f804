import { isDesktopApp, isRecording, openUrl } from "../bridge/commands";
import * as updater from "../framework/updater";
import { siteBaseUrl } from "../model/site";

// The update prompt's state and the installation it runs.

export type UpdateState =
  | { phase: "closed" }
  | { phase: "ask" }
  | { phase: "checking" }
  | { phase: "downloading"; got: number; total: number }
  | { phase: "installing" }
  | { phase: "error"; message: string };

export const NOT_DESKTOP = "Updates install from the desktop app.";
export const RECORDING_RUNS = "A recording is running. Finish it, then update.";
export const NO_UPDATE = "This update cannot install from here yet. Get it from the download page.";
export const DOWNLOAD_FAILED =
  "The update did not download. Check the connection and try again, or get it from the download page.";
export const CHECK_TIMEOUT_MS = 20_000;

export interface InstallDeps {
  isDesktopApp: () => boolean;
  isRecording: () => Promise<boolean>;
  check: typeof updater.check;
  download: typeof updater.download;
  install: typeof updater.install;
  openUrl: (url: string) => Promise<void>;
}

export const programInstallDeps: InstallDeps = {
  isDesktopApp,
  isRecording,
  check: updater.check,
  download: updater.download,
  install: updater.install,
  openUrl,
};

let state: UpdateState = { phase: "closed" };
const listeners = new Set<(state: UpdateState) => void>();

export const updateState = (): UpdateState => state;

export function onUpdateState(listener: (state: UpdateState) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function setState(next: UpdateState): void {
  state = next;
  for (const listener of [...listeners]) listener(state);
}

export function isBusy(s: UpdateState = state): boolean {
  return s.phase === "checking" || s.phase === "downloading" || s.phase === "installing";
}

export function openUpdatePrompt(): void {
  if (!isBusy()) setState({ phase: "ask" });
}

export function closeUpdatePrompt(): void {
  if (!isBusy()) setState({ phase: "closed" });
}

// A failed question counts as no recording; the program's own guard refuses the install anyway.
const recordingNow = (deps: InstallDeps) =>
  deps.isRecording().then(
    (v) => v === true,
    () => false,
  );

/** Checks, downloads and installs the update; the program then restarts as the new version. */
export async function installUpdate(deps: InstallDeps = programInstallDeps): Promise<void> {
  if (isBusy()) return;
  if (!deps.isDesktopApp()) {
    setState({ phase: "error", message: NOT_DESKTOP });
    return;
  }
  setState({ phase: "checking" });
  try {
    if (await recordingNow(deps)) {
      setState({ phase: "error", message: RECORDING_RUNS });
      return;
    }
    const update = await deps.check({ timeout: CHECK_TIMEOUT_MS });
    if (!update) {
      setState({ phase: "error", message: NO_UPDATE });
      return;
    }
    let got = 0;
    let total = 0;
    setState({ phase: "downloading", got, total });
    await deps.download((event) => {
      if (event.event === "Started") total = event.data.contentLength ?? 0;
      else if (event.event === "Progress") got += event.data.chunkLength;
      else return;
      setState({ phase: "downloading", got, total });
    });
    // A download may take minutes; a recording started meanwhile would be cut by the restart.
    if (await recordingNow(deps)) {
      setState({ phase: "error", message: RECORDING_RUNS });
      return;
    }
    setState({ phase: "installing" });
    try {
      await deps.install();
    } catch (error) {
      // The program refuses to install over a recording that started after the last question.
      if (await recordingNow(deps)) {
        console.error("[update]", error);
        setState({ phase: "error", message: RECORDING_RUNS });
        return;
      }
      throw error;
    }
  } catch (error) {
    console.error("[update]", error);
    setState({ phase: "error", message: DOWNLOAD_FAILED });
  }
}

export function openSitePage(path: string, deps: Pick<InstallDeps, "openUrl"> = programInstallDeps): void {
  deps.openUrl(`${siteBaseUrl}${path}`).catch(() => undefined);
}

export const openDownloadPage = (deps?: Pick<InstallDeps, "openUrl">) => openSitePage("/download", deps);

/** Back to the first state (tests). */
export function resetUpdateState(): void {
  state = { phase: "closed" };
  listeners.clear();
}
