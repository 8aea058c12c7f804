import { useEffect, useState } from "react";
import { siteBaseUrl } from "../model/site";
import {
  closeUpdatePrompt,
  installUpdate,
  isBusy,
  onUpdateState,
  openDownloadPage,
  programInstallDeps,
  updateState,
  type InstallDeps,
  type UpdateState,
} from "./install";
import { knownRelease, onKnownRelease, type KnownRelease } from "./release";

const MB = (bytes: number) => `${(bytes / 1_048_576).toFixed(1)} MB`;

function siteHost(): string {
  try {
    return new URL(siteBaseUrl).host || siteBaseUrl;
  } catch {
    return siteBaseUrl;
  }
}

export function useKnownRelease(): KnownRelease | null {
  const [release, setRelease] = useState(knownRelease);
  useEffect(() => {
    setRelease(knownRelease());
    return onKnownRelease(setRelease);
  }, []);
  return release;
}

export function useUpdateState(): UpdateState {
  const [state, setState] = useState(updateState);
  useEffect(() => {
    setState(updateState());
    return onUpdateState(setState);
  }, []);
  return state;
}

function progressShare(state: UpdateState): number {
  if (state.phase === "installing") return 100;
  if (state.phase === "downloading" && state.total > 0) return Math.min(100, (state.got / state.total) * 100);
  return 0;
}

function statusLine(state: UpdateState): string {
  if (state.phase === "checking") return "Getting ready…";
  if (state.phase === "installing") return "Installing. Pelko closes and reopens by itself.";
  if (state.phase === "downloading") return `Downloading · ${MB(state.got)}${state.total > 0 ? ` of ${MB(state.total)}` : ""}`;
  return "";
}

// The modal that offers a newer release: its notes, then the download and install with progress.
export function UpdatePrompt({ deps = programInstallDeps }: { deps?: InstallDeps }) {
  const state = useUpdateState();
  const release = useKnownRelease();
  if (state.phase === "closed" || !release) return null;
  const busy = isBusy(state);
  const label = `Update to ${release.version}`;
  return (
    <div className="overlay" onClick={closeUpdatePrompt}>
      <div className="modal update-modal" role="dialog" aria-label={label} onClick={(e) => e.stopPropagation()}>
        <h2>Pelko {release.version} is ready</h2>
        {release.notes && !busy ? <pre className="update-notes">{release.notes}</pre> : null}
        {busy ? (
          <>
            <div className="progress-bar">
              <div style={{ width: `${progressShare(state)}%` }} />
            </div>
            <div className="update-status">{statusLine(state)}</div>
          </>
        ) : null}
        {state.phase === "error" ? <div className="update-error">{state.message}</div> : null}
        {!busy ? (
          <>
            <div className="update-buttons">
              <button type="button" className="btn btn-primary" onClick={() => void installUpdate(deps)}>
                {state.phase === "error" ? "Try again" : "Update and restart"}
              </button>
              <button type="button" className="btn btn-ghost" onClick={closeUpdatePrompt}>
                Later
              </button>
            </div>
            <button type="button" className="link-btn" onClick={() => openDownloadPage(deps)}>
              Download from {siteHost()} instead
            </button>
          </>
        ) : null}
      </div>
    </div>
  );
}
