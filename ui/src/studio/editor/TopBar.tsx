// The editor's top bar: back, the recording's name, undo and redo, the save indicator, the theme
// and Export.
import { useRef, useState } from "react";
import { canRedo, canUndo } from "../../model/history";
import { IconBack, IconExport, IconRedo, IconUndo } from "../../kit/icons";
import { ThemeToggle } from "../../kit/ThemeToggle";
import { keptAsideNote, UNREADABLE_NOTE, type EditorSession } from "./session";
import type { EditorState } from "./state";

export function saveNote(s: Pick<EditorState, "projectUnreadable" | "projectKeptAs" | "saveStatus">): string {
  if (s.projectUnreadable !== null) return `${UNREADABLE_NOTE}: ${s.projectUnreadable}`;
  const status = s.saveStatus === "saving" ? "Saving…" : s.saveStatus === "saved" ? "Saved" : "";
  return [s.projectKeptAs !== null ? keptAsideNote(s.projectKeptAs) : "", status].filter(Boolean).join(" · ");
}

function TitleField({ name, onCommit }: { name: string; onCommit: (name: string) => void }) {
  const [editing, setEditing] = useState(false);
  const [typed, setTyped] = useState(name);
  // Escape leaves through blur as well; this keeps that blur from committing.
  const cancelled = useRef(false);
  if (!editing) {
    return (
      <button
        type="button"
        className="title-btn tip tip-bottom"
        data-tip="Rename"
        onClick={() => {
          cancelled.current = false;
          setTyped(name);
          setEditing(true);
        }}
      >
        {name.trim() || "Untitled recording"}
      </button>
    );
  }
  const commit = () => {
    setEditing(false);
    if (cancelled.current) return;
    onCommit(typed);
  };
  return (
    <input
      className="title-input"
      autoFocus
      placeholder="Name this recording"
      value={typed}
      onChange={(e) => setTyped(e.target.value)}
      onBlur={commit}
      onKeyDown={(e) => {
        if (e.key === "Enter") commit();
        else if (e.key === "Escape") {
          cancelled.current = true;
          setTyped(name);
          setEditing(false);
        }
      }}
    />
  );
}

export function TopBar({
  session,
  state,
  name,
  onRename,
  onExport,
}: {
  session: EditorSession;
  state: EditorState;
  name: string;
  onRename: (typed: string) => void;
  onExport: () => void;
}) {
  return (
    <div className="editor-top">
      <button
        type="button"
        className="icon-btn tip tip-bottom"
        data-tip="Back to library"
        aria-label="Back to library"
        onClick={() => session.back()}
      >
        <IconBack />
      </button>
      <TitleField name={name} onCommit={onRename} />
      <div className="undo-group">
        <button
          type="button"
          className="icon-btn tip tip-bottom"
          data-tip="Undo (Ctrl+Z)"
          aria-label="Undo"
          disabled={!canUndo(state.history)}
          onClick={() => session.undo()}
        >
          <IconUndo />
        </button>
        <button
          type="button"
          className="icon-btn tip tip-bottom"
          data-tip="Redo (Ctrl+Shift+Z)"
          aria-label="Redo"
          disabled={!canRedo(state.history)}
          onClick={() => session.redo()}
        >
          <IconRedo />
        </button>
      </div>
      {/* data-opened: the take and its project have loaded (opening itself writes nothing to show). */}
      <span
        className={state.projectUnreadable !== null ? "save-ind unreadable" : "save-ind"}
        data-opened={state.projectLoaded && state.ready ? "" : undefined}
      >
        {saveNote(state)}
      </span>
      <span className="editor-spacer" />
      <ThemeToggle />
      <button type="button" className="btn btn-primary" onClick={onExport}>
        <IconExport /> Export
      </button>
    </div>
  );
}
