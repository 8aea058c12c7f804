// The studio's view of one recording. The session holds the state and its rules; this view lays
// out the top bar, the preview, the inspector rail and the timeline area, and hosts the parts
// other views fill in through its slots.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import type { RecordingEntry } from "../../bridge/types";
import { newFrameLayout, type FrameLayout } from "../../render/types";
import {
  createPlayback,
  dragWindow,
  markDrawn,
  previewAspect,
  type Playback,
  startFrameLoop,
  studioRenderEnv,
  useMediaCache,
  usePreviewSize,
} from "../preview";
import { followFonts, onMediaReady } from "../preview/readiness";
import { SeekWindow } from "../../media/seekWindow/seekWindow";
import type { PlaybackOps } from "../preview/types";
import { Inspector, inspectorTabs } from "../inspector";
import { programEditorDeps, type EditorDeps } from "./deps";
import type { Derived } from "./derive";
import { previewModeOf, previewReader } from "./inputs";
import { createEditorSession, type EditorSession } from "./session";
import type { EditorState } from "./state";
import { EditorClipMenu, EditorTimeline } from "./EditorTimeline";
import { EditorOverlays } from "./EditorOverlays";
import { useEditorShortcuts } from "./useEditorShortcuts";
import { cutAtPlayhead, deleteButton, deleteSelection } from "../ops";
import type { Size } from "../preview/types";
import { EditorExport } from "./EditorExport";
import { canvasClickToggles, overlayStateOf, showsSectionBadge, type ClipMenuAt } from "../overlays";
import { TopBar } from "./TopBar";
import { Transport } from "./Transport";
import { useStore } from "./useStore";
import "./editor.css";

/** What the parts hosted by the editor are handed. */
export interface EditorSlotProps {
  session: EditorSession;
  state: EditorState;
  derived: Derived;
  playback: PlaybackOps | null;
  /** Where the last frame's parts landed, for the preview's handles. */
  layout: FrameLayout;
  /** On-screen pixels per canvas pixel. */
  handleScale: number;
  /** The preview canvas in its own pixels. */
  canvasSize: Size;
}

export interface InspectorTab {
  key: string;
  label: string;
  icon?: ReactNode;
}

/** The parts other views build: each renders where the editor's layout keeps its place. */
export interface EditorSlots {
  tabs?: readonly InspectorTab[];
  inspector?: (p: EditorSlotProps) => ReactNode;
  timeline?: (p: EditorSlotProps) => ReactNode;
  /** Drawn over the preview canvas, inside its holder. */
  overlays?: (p: EditorSlotProps) => ReactNode;
  /** Beside "Cut at playhead" in the transport. */
  tools?: (p: EditorSlotProps) => ReactNode;
  clipMenu?: (p: EditorSlotProps) => ReactNode;
  exportDialog?: (p: EditorSlotProps) => ReactNode;
}

export interface StudioEditorProps {
  meta: RecordingEntry;
  dir: string;
  onBack: () => void;
  onRenamed: (name: string) => void;
  deps?: EditorDeps;
  slots?: EditorSlots;
}

/** A new recording is a new editor: the old one saves to its own file and lets go of its media. */
export function StudioEditor(props: StudioEditorProps) {
  return <EditorForRecording key={props.meta.id} {...props} />;
}

function EditorForRecording({ meta, dir, onBack, onRenamed, deps = programEditorDeps, slots = {} }: StudioEditorProps) {
  const callbacks = useRef({ onBack, onRenamed });
  useEffect(() => {
    callbacks.current = { onBack, onRenamed };
  });
  // The session belongs to this id; a rename changes only the name shown.
  const opening = useRef({ meta, dir, deps });
  const [session, setSession] = useState<EditorSession | null>(null);
  useEffect(() => {
    const { meta, dir, deps } = opening.current;
    const s = createEditorSession(meta, dir, deps, {
      onBack: () => callbacks.current.onBack(),
      onRenamed: (name) => callbacks.current.onRenamed(name),
    });
    setSession(s);
    return () => s.close();
  }, []);
  if (!session) return <div className="editor" />;
  return <Editor session={session} storedName={meta.name ?? ""} slots={slots} />;
}

/** "Section" over the preview while a section preview runs; of the clock it follows only whether one runs. */
function SectionBadge({ session }: { session: EditorSession }) {
  const previewing = useSyncExternalStore(session.clock.subscribe, () => session.clock.get().sectionPreview !== null);
  return previewing && showsSectionBadge(overlayStateOf(session.view())) ? <div className="preview-badge">Section</div> : null;
}

function Editor({ session, storedName, slots }: { session: EditorSession; storedName: string; slots: EditorSlots }) {
  const state = useStore(session.state);
  const derived = useMemo(() => session.derived(), [session, state]); // eslint-disable-line react-hooks/exhaustive-deps
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const wrapRef = useRef<HTMLDivElement>(null);
  const [layout] = useState(newFrameLayout);
  const [playback, setPlayback] = useState<Playback | null>(null);
  const [name, setName] = useState(storedName);
  useEffect(() => setName(storedName), [storedName]);

  const mode = previewModeOf(state);
  const aspect = previewAspect(mode, derived.contentSize, derived.pictureSize, derived.aspect);
  const { holder, canvas, scale, dpr } = usePreviewSize(wrapRef, aspect);
  const cache = useMediaCache(session.dir, state.inserts, state.style.background);
  // The loop reads the latest values through refs; it is made once per editor.
  const live = useRef({ cache, dpr });
  useEffect(() => {
    live.current = { cache, dpr };
  });

  useEffect(() => {
    const env = () => studioRenderEnv(live.current.cache, {}, live.current.dpr);
    const media = { video: (file: string) => live.current.cache.video(file) };
    const read = previewReader(session, () => canvasRef.current, env, media, layout);
    const p = createPlayback(read, session.clock, () => performance.now(), {
      drawn: markDrawn,
      seekWindow: (url) => SeekWindow.open(url, dragWindow),
    });
    session.setPlayback(p);
    setPlayback(p);
    const stop = startFrameLoop(p);
    const stopFonts = followFonts(typeof document === "undefined" ? undefined : document.fonts);
    // The loop sleeps while nothing changes; any change of the state, the playhead or the media wakes it.
    const unwatch = [session.state.subscribe(p.wake), session.clock.subscribe(p.wake), onMediaReady(p.wake)];
    return () => {
      stop();
      stopFonts();
      for (const u of unwatch) u();
      p.dispose();
      session.setPlayback(null);
    };
  }, [session, layout]);

  // A render may have resized the canvas (the window, the pixel ratio, the aspect).
  useEffect(() => playback?.wake());

  const slotProps: EditorSlotProps = {
    session,
    state,
    derived,
    playback,
    layout,
    handleScale: scale,
    canvasSize: canvas,
  };
  const tabs = slots.tabs ?? inspectorTabs;
  const tab = tabs.find((t) => t.key === state.tab) ?? tabs[0];

  const [menu, setMenu] = useState<ClipMenuAt | null>(null);
  const closeMenu = useCallback(() => setMenu(null), []);
  useEditorShortcuts(session, playback, state.exporting, closeMenu);
  const rename = (typed: string) => {
    void session.rename(typed).then((done) => done && setName(typed.trim()));
  };

  return (
    <div className="editor">
      <TopBar session={session} state={state} name={name} onRename={rename} onExport={() => session.openExport()} />
      <div className="editor-body">
        <div className="preview-wrap" ref={wrapRef}>
          <div className="canvas-holder" style={holder ? { width: holder.w, height: holder.h } : undefined}>
            <canvas
              ref={canvasRef}
              className="preview-canvas"
              width={canvas.w}
              height={canvas.h}
              onClick={() => {
                if (canvasClickToggles(overlayStateOf(session.view()))) playback?.togglePlay();
              }}
            />
            <SectionBadge session={session} />
            {slots.overlays ? slots.overlays(slotProps) : <EditorOverlays {...slotProps} />}
          </div>
        </div>
        <nav className="insp-rail">
          {tabs.map((t) => (
            <button
              key={t.key}
              type="button"
              className={`rail-btn tip tip-left${t.key === tab?.key ? " active" : ""}`}
              data-tip={t.label}
              aria-label={t.label}
              onClick={() => session.update((s) => ({ ...s, tab: t.key }))}
            >
              {t.icon ?? t.label.slice(0, 1)}
            </button>
          ))}
        </nav>
        <aside className="inspector">
          <div className="insp-title">{tab?.label}</div>
          {slots.inspector ? slots.inspector(slotProps) : <Inspector {...slotProps} />}
        </aside>
      </div>
      <div className="timeline-area">
        <Transport
          clock={session.clock}
          derived={derived}
          playback={playback}
          onCut={() => session.run(cutAtPlayhead, session.ids)}
          del={deleteButton(state)}
          onDelete={() => session.run(deleteSelection)}
          tools={slots.tools?.(slotProps)}
        />
        {slots.timeline ? slots.timeline(slotProps) : <EditorTimeline {...slotProps} onClipMenu={setMenu} />}
      </div>
      {slots.clipMenu ? slots.clipMenu(slotProps) : menu && <EditorClipMenu {...slotProps} menu={menu} onClose={closeMenu} />}
      {slots.exportDialog ? (
        state.exportOpen && slots.exportDialog(slotProps)
      ) : (
        <EditorExport {...slotProps} media={cache} name={name} />
      )}
    </div>
  );
}
