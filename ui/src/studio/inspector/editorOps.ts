// The edit operations as the inspector calls them: each ops function runs on the editor's
// current state through the session's `update`, and the playback steps it asks for run after.
import { recordingFileUrl } from "../../bridge/assets";
import { importMedia, readTextAbs, writeTextFile } from "../../bridge/commands";
import { saveFileDialog } from "../../bridge/dialogs";
import {
  consoleLog,
  newElementId,
  openDialog,
  runActions,
  type EditorState as OpsState,
  type ImportDeps,
  type OpAction,
  type OpResult,
  type OpsEnv,
  type PresetDeps,
  type StateUpdate,
} from "../ops";
import type { EditorSession } from "../editor/session";
import type { EditorState } from "../editor/state";
import type { PlaybackOps } from "../preview/types";

/** What the inspector reaches beyond the editor: dialogs, file copies and the asset address of a file. */
export interface InspectorOutside {
  openDialog: ImportDeps["openDialog"];
  importMedia: ImportDeps["importMedia"];
  saveDialog: PresetDeps["saveDialog"];
  writeTextFile: PresetDeps["writeTextFile"];
  readTextAbs: PresetDeps["readTextAbs"];
  fileUrl: (dir: string, file: string) => string;
  /** Defers a step to the next turn of the event loop. */
  later: (run: () => void) => void;
  log: (message: string, error?: unknown) => void;
}

export const programOutside: InspectorOutside = {
  openDialog,
  importMedia,
  saveDialog: saveFileDialog,
  writeTextFile,
  readTextAbs,
  fileUrl: recordingFileUrl,
  later: (run) => void setTimeout(run, 0),
  log: consoleLog,
};

type Op<A extends unknown[]> = (state: OpsState, ...args: A) => OpResult | OpsState;

export interface InspectorOps {
  /** The editor's current state as the operations read it. */
  view(): OpsState;
  /** Runs an edit operation on the editor's current state. */
  run<A extends unknown[]>(op: Op<A>, ...args: A): void;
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

/** The editor's state with what the operations read beside it: the recording and the playhead. */
function opsView(session: EditorSession, s: EditorState): OpsState {
  const clock = session.clock.get();
  // The editor is opened with the library's entry; only the recording's own fields are read.
  return { ...s, meta: { sizeBytes: 0, ...session.meta }, time: clock.time, sectionPreview: clock.sectionPreview };
}

function stored(s: EditorState, next: OpsState): EditorState {
  const { meta: _meta, time: _time, sectionPreview: _preview, ...rest } = next;
  return { ...s, ...rest };
}

export function inspectorOps(
  session: EditorSession,
  playback: () => PlaybackOps | null,
  outside: InspectorOutside = programOutside,
): InspectorOps {
  const run = <A extends unknown[]>(op: Op<A>, ...args: A) => {
    let actions: readonly OpAction[] = [];
    session.update((s) => {
      const view = opsView(session, s);
      const out = op(view, ...args);
      const result: OpResult = "actions" in out ? out : { state: out, actions: [] };
      actions = result.actions;
      return result.state === view ? s : stored(s, result.state);
    });
    const p = playback();
    if (p && actions.length > 0) runActions(actions, p, outside.later);
  };
  const apply = (change: StateUpdate) => run((s) => change(s));
  return {
    view: () => opsView(session, session.state.get()),
    run,
    ids: { newId: newElementId, newClipId: session.clipId },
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
