import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { joinRecordingPath } from "../bridge/assets";
import { contentSize } from "../bridge/meta";
import type { RecordingEntry } from "../bridge/types";
import { IconDelete, IconFolder, IconRecord, IconRefresh, IconRename } from "../kit/icons";
import { LogoMark } from "../kit/LogoMark";
import { SelectBox } from "../kit/SelectBox";
import { programLibraryDeps, type LibraryDeps } from "./deps";
import { displayName, formatDuration, formatRelativeDate, formatSize } from "./format";
import { libraryTotals, visibleRecordings } from "./list";
import { RecordingThumb } from "./RecordingThumb";
import { revealFailureText } from "../base/revealFailure";

export const HOVER_PREVIEW_MS = 350;

export type LibraryStatus = "loading" | "ready" | "error";

export interface LibraryViewProps {
  /** The recordings folder, once known. */
  dir: string | null;
  /** Opens the recording in the studio. */
  onOpen?: (entry: RecordingEntry) => void;
  deps?: LibraryDeps;
}

interface Renaming {
  id: string;
  text: string;
}

/** A folder the file manager could not show, and what the program said. */
interface RevealFailure {
  folder: string;
  error: string;
}

// What a tile asks of the view; one object for all tiles, so a tile re-renders only when its own
// entry or state changes.
interface TileActions {
  open: (entry: RecordingEntry) => void;
  enter: (id: string) => void;
  leave: () => void;
  startRename: (entry: RecordingEntry) => void;
  typeName: (text: string) => void;
  finishRename: (commit: boolean) => void;
  askDelete: (id: string) => void;
  keep: () => void;
  remove: (id: string) => void;
  reveal: (entry: RecordingEntry) => void;
}

const log = (what: string) => (error: unknown) => console.error(`[library] ${what}:`, error);

export function LibraryView({ dir, onOpen, deps = programLibraryDeps }: LibraryViewProps) {
  const [recordings, setRecordings] = useState<RecordingEntry[]>([]);
  const [status, setStatus] = useState<LibraryStatus>("loading");
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const [hovered, setHovered] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState("newest");
  const [revealFailure, setRevealFailure] = useState<RevealFailure | null>(null);
  // "Today" and "Yesterday" as of the last load, so tiles need not render again every time.
  const [nowMs, setNowMs] = useState(Date.now);

  const live = useRef({ deps, onOpen, renaming, dir });
  live.current = { deps, onOpen, renaming, dir };
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  const load = useCallback(async () => {
    try {
      const list = await live.current.deps.listRecordings();
      if (!mounted.current) return;
      setRecordings(Array.isArray(list) ? list : []);
      setNowMs(Date.now());
      setStatus("ready");
    } catch (error) {
      log("the recordings could not be listed")(error);
      if (mounted.current) setStatus((s) => (s === "loading" ? "error" : s));
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void load();
    const onFocus = () => void load();
    window.addEventListener("focus", onFocus);
    let unlisten: (() => void) | null = null;
    let gone = false;
    live.current.deps
      .onRecorded(() => void load())
      .then((stop) => (gone ? stop() : (unlisten = stop)), log("the recorded event could not be heard"));
    return () => {
      mounted.current = false;
      gone = true;
      window.removeEventListener("focus", onFocus);
      unlisten?.();
      if (hoverTimer.current) clearTimeout(hoverTimer.current);
    };
  }, [load]);

  // With no file manager or opener to answer nothing would show: the error does, with the
  // folder, so that the user can go there some other way.
  const reveal = useCallback((folder: string, path: string) => {
    setRevealFailure(null);
    live.current.deps.revealInExplorer(path).catch((error: unknown) => {
      log("the folder could not be shown")(error);
      if (mounted.current) setRevealFailure({ folder, error: String(error) });
    });
  }, []);

  const retry = useCallback(() => {
    setStatus("loading");
    void load();
  }, [load]);

  const actions = useMemo<TileActions>(
    () => ({
      open: (entry) => live.current.onOpen?.(entry),
      enter: (id) => {
        if (hoverTimer.current) clearTimeout(hoverTimer.current);
        hoverTimer.current = setTimeout(() => {
          hoverTimer.current = null;
          setHovered(id);
        }, HOVER_PREVIEW_MS);
      },
      leave: () => {
        if (hoverTimer.current) clearTimeout(hoverTimer.current);
        hoverTimer.current = null;
        setHovered(null);
      },
      startRename: (entry) => {
        setConfirming(null);
        setRenaming({ id: entry.id, text: typeof entry.name === "string" ? entry.name : "" });
      },
      typeName: (text) => setRenaming((r) => (r ? { ...r, text } : r)),
      finishRename: (commit) => {
        const current = live.current.renaming;
        // Enter and Escape end the field, and its removal may blur it: only the first finish counts.
        if (!current) return;
        live.current.renaming = null;
        setRenaming(null);
        if (!commit) return;
        const name = current.text.trim();
        setRecordings((list) => list.map((e) => (e.id === current.id ? { ...e, name } : e)));
        live.current.deps
          .renameRecording(current.id, name)
          .catch(log("the recording could not be renamed"))
          .finally(() => void load());
      },
      askDelete: (id) => {
        setRenaming(null);
        live.current.renaming = null;
        setConfirming(id);
      },
      keep: () => setConfirming(null),
      remove: (id) => {
        setConfirming(null);
        setRecordings((list) => list.filter((e) => e.id !== id));
        const { deps } = live.current;
        deps.forgetThumbnail(id);
        deps
          .deleteRecording(id)
          .catch(log("the recording could not be deleted"))
          .finally(() => void load());
      },
      reveal: (entry) => {
        const folder = live.current.dir;
        if (folder) reveal(folder, joinRecordingPath(folder, entry.videoFile));
      },
    }),
    [load, reveal],
  );

  const shown = useMemo(() => visibleRecordings(recordings, search, sort), [recordings, search, sort]);
  const totals = useMemo(() => libraryTotals(recordings), [recordings]);
  const count = recordings.length;

  return (
    <div className="lib">
      <header className="lib-head">
        <div className="lib-title">
          <h1>Library</h1>
          {status === "ready" && count > 0 ? (
            <div className="lib-summary">
              {count} {count === 1 ? "recording" : "recordings"} · {formatDuration(totals.durationMs)}
              {totals.sizeBytes > 0 ? ` · ${formatSize(totals.sizeBytes)}` : ""}
            </div>
          ) : null}
        </div>
        <div className="lib-tools">
          {count > 0 ? (
            <>
              <input
                className="lib-search"
                type="search"
                placeholder="Search recordings"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              <SelectBox value={sort} onChange={(e) => setSort(e.target.value)} style={{ width: 120 }} title="Sort">
                <option value="newest">Newest</option>
                <option value="oldest">Oldest</option>
                <option value="longest">Longest</option>
                <option value="name">Name</option>
              </SelectBox>
            </>
          ) : null}
          <button
            type="button"
            className="icon-btn tip tip-bottom"
            data-tip="Refresh"
            aria-label="Refresh"
            onClick={() => void load()}
          >
            <IconRefresh />
          </button>
          {dir ? (
            <button
              type="button"
              className="icon-btn tip tip-bottom"
              data-tip="Open the recordings folder"
              aria-label="Open the recordings folder"
              onClick={() => reveal(dir, joinRecordingPath(dir, "."))}
            >
              <IconFolder />
            </button>
          ) : null}
        </div>
      </header>
      {revealFailure ? (
        <div className="lib-alert" role="alert">
          {revealFailureText(revealFailure.folder, revealFailure.error)}
        </div>
      ) : null}
      <div className="lib-body">
        {status === "loading" ? (
          <div className="rec-grid">
            {Array.from({ length: 6 }, (_, i) => (
              <div key={i} className="rec-tile rec-skeleton" aria-hidden="true">
                <div className="rec-thumb shimmer" />
                <div className="rec-line shimmer" style={{ width: "62%" }} />
                <div className="rec-line shimmer" style={{ width: "40%" }} />
              </div>
            ))}
          </div>
        ) : status === "error" ? (
          <div className="lib-state">
            <p>The recordings folder could not be read.</p>
            <button type="button" className="btn btn-ghost" onClick={retry}>
              Try again
            </button>
          </div>
        ) : count === 0 ? (
          <div className="lib-state">
            <LogoMark size={56} id="lib-empty-logo" />
            <h2>No recordings yet</h2>
            <p>Record a window, an area or a whole screen. It lands here, ready to polish.</p>
            <button
              type="button"
              className="btn btn-primary"
              onClick={() => deps.showLauncher().catch(log("the launcher could not be shown"))}
            >
              <IconRecord size={16} />
              New recording
            </button>
          </div>
        ) : shown.length === 0 ? (
          <div className="lib-state">
            <p>Nothing matches “{search}”.</p>
          </div>
        ) : (
          <div className="rec-grid">
            {shown.map((entry) => (
              <RecordingTile
                key={entry.id}
                entry={entry}
                url={dir ? deps.fileUrl(dir, entry.videoFile) : null}
                hover={hovered === entry.id}
                renameText={renaming?.id === entry.id ? renaming.text : null}
                confirming={confirming === entry.id}
                canReveal={dir !== null}
                nowMs={nowMs}
                actions={actions}
              />
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

interface TileProps {
  entry: RecordingEntry;
  url: string | null;
  hover: boolean;
  /** The field's text while this tile is being renamed. */
  renameText: string | null;
  confirming: boolean;
  canReveal: boolean;
  nowMs: number;
  actions: TileActions;
}

const stop = (e: MouseEvent | KeyboardEvent) => e.stopPropagation();

function infoLine(entry: RecordingEntry, nowMs: number): string {
  const parts = [formatRelativeDate(entry.startedAtMs, nowMs)];
  const { w, h } = contentSize(entry);
  parts.push(`${w}×${h}`);
  if (Number.isFinite(entry.fps) && entry.fps > 0) parts.push(`${Math.round(entry.fps)} fps`);
  const size = formatSize(entry.sizeBytes);
  if (size) parts.push(size);
  return parts.join(" · ");
}

const RecordingTile = memo(function RecordingTile({
  entry,
  url,
  hover,
  renameText,
  confirming,
  canReveal,
  nowMs,
  actions,
}: TileProps) {
  const renaming = renameText !== null;
  const name = displayName(entry);
  // The action buttons exist only while the pointer or the focus is on the tile: a thousand tiles
  // with three buttons each would triple what the library lays out.
  const [pointer, setPointer] = useState(false);
  const [focused, setFocused] = useState(false);
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (renaming || e.target !== e.currentTarget) return;
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      actions.open(entry);
    } else if (e.key === "Delete") {
      e.preventDefault();
      actions.askDelete(entry.id);
    } else if (e.key === "F2") {
      e.preventDefault();
      actions.startRename(entry);
    }
  };
  return (
    <div
      className={`rec-tile${hover ? " hover" : ""}`}
      role="button"
      tabIndex={0}
      aria-label={name}
      onClick={() => {
        if (!renaming && !confirming) actions.open(entry);
      }}
      onKeyDown={onKeyDown}
      onMouseEnter={() => {
        setPointer(true);
        actions.enter(entry.id);
      }}
      onMouseLeave={() => {
        setPointer(false);
        actions.leave();
      }}
      onFocus={() => setFocused(true)}
      onBlur={(e) => {
        if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setFocused(false);
      }}
    >
      <div className="rec-picture">
        <RecordingThumb id={entry.id} url={url} hover={hover} />
        <span className="rec-badge">{formatDuration(entry.durationMs)}</span>
      </div>
      {confirming ? (
        <div className="rec-confirm" onClick={stop}>
          <span>Delete this recording?</span>
          <button type="button" className="btn btn-danger small" onClick={() => actions.remove(entry.id)}>
            Delete
          </button>
          <button type="button" className="btn btn-ghost small" onClick={actions.keep}>
            Keep
          </button>
        </div>
      ) : (
        <div className="rec-info">
          {renaming ? (
            <input
              className="rec-rename"
              autoFocus
              placeholder="Name this recording"
              value={renameText}
              onClick={stop}
              onDoubleClick={stop}
              onChange={(e) => actions.typeName(e.target.value)}
              onKeyDown={(e) => {
                e.stopPropagation();
                if (e.key === "Enter") actions.finishRename(true);
                else if (e.key === "Escape") actions.finishRename(false);
              }}
              onBlur={() => actions.finishRename(true)}
            />
          ) : (
            <div
              className="rec-name"
              title={name}
              onDoubleClick={(e) => {
                e.stopPropagation();
                actions.startRename(entry);
              }}
            >
              {name}
            </div>
          )}
          <div className="rec-meta">{infoLine(entry, nowMs)}</div>
        </div>
      )}
      {(pointer || focused) && !confirming && !renaming ? (
        <div className="rec-actions" onClick={stop}>
          <button
            type="button"
            className="icon-btn tip"
            data-tip="Rename (F2)"
            aria-label="Rename (F2)"
            onClick={() => actions.startRename(entry)}
          >
            <IconRename size={16} />
          </button>
          {canReveal ? (
            <button
              type="button"
              className="icon-btn tip"
              data-tip="Show in folder"
              aria-label="Show in folder"
              onClick={() => actions.reveal(entry)}
            >
              <IconFolder size={16} />
            </button>
          ) : null}
          <button
            type="button"
            className="icon-btn danger tip"
            data-tip="Delete (Del)"
            aria-label="Delete (Del)"
            onClick={() => actions.askDelete(entry.id)}
          >
            <IconDelete size={16} />
          </button>
        </div>
      ) : null}
    </div>
  );
});
