// The edit operations as the inspector calls them: each runs through the session (`session.run`,
// on the state with the clock's playhead); the imports and presets reach the outside given here.
import { recordingFileUrl } from "../../bridge/assets";
import { importMedia, readTextAbs, writeTextFile } from "../../bridge/commands";
import { saveFileDialog } from "../../bridge/dialogs";
import { consoleLog, openDialog, type EditorState as OpsState, type ImportDeps, type OpsEnv, type PresetDeps } from "../ops";
import type { EditOp, EditorSession } from "../editor/session";
import type { PlaybackOps } from "../preview/types";

/** What the inspector reaches beyond the editor: dialogs, file copies and the asset address of a file. */
export interface InspectorOutside {
  openDialog: ImportDeps["openDialog"];
  importMedia: ImportDeps["importMedia"];
  saveDialog: PresetDeps["saveDialog"];
  writeTextFile: PresetDeps["writeTextFile"];
  readTextAbs: PresetDeps["readTextAbs"];
  fileUrl: (dir: string, file: string) => string;
  log: (message: string, error?: unknown) => void;
}

export const programOutside: InspectorOutside = {
  openDialog,
  importMedia,
  saveDialog: saveFileDialog,
  writeTextFile,
  readTextAbs,
  fileUrl: recordingFileUrl,
  log: consoleLog,
};

export interface InspectorOps {
  /** The editor's current state as the operations read it. */
  view(): OpsState;
  /** Runs an edit operation on the editor's current state. */
  run<A extends unknown[]>(op: EditOp<A>, ...args: A): void;
  ids: OpsEnv;
  imports: ImportDeps;
  presets: PresetDeps;
  fileUrl(file: string): string;
  /** The playhead in source seconds, read when asked. */
  time(): number;
  seek(t: number): void;
  /** Starts playback unless it runs. */
  play(): void;
  stop(): void;
  playback(): PlaybackOps | null;
}

export function inspectorOps(
  session: EditorSession,
  playback: () => PlaybackOps | null,
  outside: InspectorOutside = programOutside,
): InspectorOps {
  const { apply } = session.imports;
  return {
    view: () => session.view(),
    run: (op, ...args) => session.run(op, ...args),
    ids: session.ids,
    imports: {
      recordingId: session.meta.id,
      openDialog: outside.openDialog,
      importMedia: outside.importMedia,
      apply,
      log: outside.log,
    },
    presets: {
      saveDialog: outside.saveDialog,
      openDialog: outside.openDialog,
      writeTextFile: outside.writeTextFile,
      readTextAbs: outside.readTextAbs,
      apply,
      log: outside.log,
    },
    fileUrl: (file) => outside.fileUrl(session.dir, file),
    time: () => session.clock.get().time,
    seek: (t) => playback()?.seekSource(t),
    play() {
      if (!session.clock.get().playing) playback()?.togglePlay();
    },
    stop: () => playback()?.stop(),
    playback,
  };
}
