import { useEffect, useState } from "react";
import { recordingsDir, showLauncher } from "../bridge/commands";
import { IconLibrary, IconRecord, IconUpdate } from "../kit/icons";
import { LogoMark } from "../kit/LogoMark";
import { ThemeToggle } from "../kit/ThemeToggle";
import { LibraryView } from "../library/LibraryView";
import type { LibraryDeps } from "../library/deps";
import { openUpdatePrompt } from "../updater/install";
import { checkRelease } from "../updater/release";
import { UpdatePrompt, useKnownRelease } from "../updater/UpdatePrompt";
import { TitleBar, type TitleBarWindow } from "./TitleBar";

export interface MainWindowDeps {
  recordingsDir: () => Promise<string>;
  showLauncher: () => Promise<void>;
  checkRelease: () => Promise<void>;
  library?: LibraryDeps;
  win?: TitleBarWindow;
}

const programMainDeps: MainWindowDeps = { recordingsDir, showLauncher, checkRelease: () => checkRelease() };

// The main window: its title bar over the sidebar and the library, with the update prompt above.
export function MainWindow({ deps = programMainDeps }: { deps?: MainWindowDeps }) {
  const [dir, setDir] = useState<string | null>(null);
  const release = useKnownRelease();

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
          <LibraryView dir={dir} deps={deps.library} />
        </main>
      </div>
      <UpdatePrompt />
    </div>
  );
}
