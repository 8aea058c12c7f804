import { lazy, Suspense, useEffect, useState } from "react";
import { recordingsDir, showLauncher } from "../bridge/commands";
import type { RecordingEntry, RecordingMeta } from "../bridge/types";
import { onRecorded } from "../bridge/windowEvents";
import { IconLibrary, IconRecord, IconUpdate } from "../kit/icons";
import { LogoMark } from "../kit/LogoMark";
import { ThemeToggle } from "../kit/ThemeToggle";
import { LibraryView } from "../library/LibraryView";
import type { LibraryDeps } from "../library/deps";
import type { EditorDeps } from "../studio/editor/deps";
import { openUpdatePrompt } from "../updater/install";
import { checkRelease } from "../updater/release";
import { UpdatePrompt, useKnownRelease } from "../updater/UpdatePrompt";
import { TitleBar, type TitleBarWindow } from "./TitleBar";

export interface MainWindowDeps {
  recordingsDir: () => Promise<string>;
  showLauncher: () => Promise<void>;
  checkRelease: () => Promise<void>;
  /** A take stopped in the launcher; absent: the program's event. */
  onRecorded?: (handler: (meta: RecordingMeta) => void) => Promise<() => void>;
  library?: LibraryDeps;
  editor?: EditorDeps;
  win?: TitleBarWindow;
}

const programMainDeps: MainWindowDeps = { recordingsDir, showLauncher, checkRelease: () => checkRelease() };

// The studio and everything it draws with load only when a recording is opened.
const StudioEditor = lazy(() => import("../studio/editor/StudioEditor").then((m) => ({ default: m.StudioEditor })));

// The main window: its title bar over the sidebar and the library, with the update prompt above.
export function MainWindow({ deps = programMainDeps }: { deps?: MainWindowDeps }) {
  const [dir, setDir] = useState<string | null>(null);
  const [open, setOpen] = useState<RecordingEntry | null>(null);
  const release = useKnownRelease();

  useEffect(() => {
    let stop: (() => void) | null = null;
    let live = true;
    // The event brings the meta; the file's size is the library's to list.
    (deps.onRecorded ?? onRecorded)((meta) => live && setOpen({ sizeBytes: 0, ...meta })).then(
      (unlisten) => (live ? (stop = unlisten) : unlisten()),
      (error) => console.error("[library] new recordings are not heard:", error),
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [deps]);

  useEffect(() => {
    let live = true;
    void deps.checkRelease();
    deps.recordingsDir().then(
      (folder) => live && setDir(folder),
      (error) => console.error("[library] the recordings folder is unknown:", error),
    );
    return () => {
      live = false;
    };
  }, [deps]);

  const newRecording = () =>
    void deps.showLauncher().catch((error) => console.error("[library] the launcher could not be shown:", error));

  if (open && dir !== null) {
    return (
      <div className="main-window">
        <TitleBar title="Pelko · Studio" win={deps.win} />
        <div className="main-body">
          <Suspense fallback={null}>
            <StudioEditor
              meta={open}
              dir={dir}
              deps={deps.editor}
              onBack={() => setOpen(null)}
              onRenamed={(name) => setOpen((entry) => entry && { ...entry, name })}
            />
          </Suspense>
        </div>
        <UpdatePrompt />
      </div>
    );
  }

  return (
    <div className="main-window">
      <TitleBar title="Pelko · Library" win={deps.win} />
      <div className="main-body">
        <nav className="side">
          <LogoMark size={30} id="side-logo" />
          <button
            type="button"
            className="side-btn tip tip-right"
            data-tip="New recording"
            aria-label="New recording"
            onClick={newRecording}
          >
            <IconRecord />
          </button>
          <button type="button" className="side-btn active tip tip-right" data-tip="Library" aria-label="Library">
            <IconLibrary />
          </button>
          <span className="side-gap" />
          {release ? (
            <button
              type="button"
              className="side-btn update tip tip-right"
              data-tip={`Update to ${release.version}`}
              aria-label={`Update to ${release.version}`}
              onClick={openUpdatePrompt}
            >
              <IconUpdate />
              <span className="update-dot" />
            </button>
          ) : null}
          <ThemeToggle />
        </nav>
        <main className="main-area">
          <LibraryView dir={dir} deps={deps.library} onOpen={setOpen} />
        </main>
      </div>
      <UpdatePrompt />
    </div>
  );
}
