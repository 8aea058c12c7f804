// The studio's keys mapped onto the session and the playback.
import { deleteSelection, escapeModes, nudgeSelected, useShortcuts, type ShortcutAction } from "../ops";
import type { PlaybackOps } from "../preview/types";
import type { EditorSession } from "./session";

export function runShortcut(
  action: ShortcutAction,
  session: EditorSession,
  playback: PlaybackOps | null,
  closeMenu: () => void,
): void {
  switch (action.kind) {
    case "undo":
      return session.undo();
    case "redo":
      return session.redo();
    case "togglePlay":
      return playback?.togglePlay();
    case "step":
      return playback?.stepFrames(action.frames);
    case "start":
      return playback?.goToStart();
    case "end":
      return playback?.goToEnd();
    case "delete":
      return session.run(deleteSelection);
    case "escape":
      session.run(escapeModes);
      return closeMenu();
    case "nudge":
      return session.run(nudgeSelected, action.frames);
  }
}

/** The window's key-down listener while the editor is open; silent while an export runs. */
export function useEditorShortcuts(
  session: EditorSession,
  playback: PlaybackOps | null,
  exporting: boolean,
  closeMenu: () => void,
): void {
  useShortcuts((action) => runShortcut(action, session, playback, closeMenu), exporting);
}
