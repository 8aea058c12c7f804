// The inspector's content for the editor's current tab.
import { useEffect, useMemo, useRef, useState } from "react";
import type { EditorSlotProps } from "../editor/StudioEditor";
import { backgroundMode, CanvasTab, type BackgroundMode } from "./CanvasTab";
import { inspectorOps, programOutside, type InspectorOutside } from "./editorOps";
import { EffectsTab } from "./EffectsTab";
import { CameraTab, CursorTab, SectionsTab, TextTab } from "./HostedTabs";
import { ShortcutsTab } from "./ShortcutsTab";
import { SoundTab } from "./SoundTab";
import { ZoomTab } from "./ZoomTab";
import "../panels/parts.css";
import "./inspector.css";

export interface InspectorProps extends Pick<EditorSlotProps, "session" | "state" | "playback"> {
  outside?: InspectorOutside;
}

/** Mounted once per editor: the view states it keeps live as long as the editor. */
export function Inspector({ session, state, playback, outside = programOutside }: InspectorProps) {
  const ops = useMemo(() => inspectorOps(session, () => playback, outside), [session, playback, outside]);

  // The Background control starts from the project's background once it has loaded, then
  // changes only when the user picks a mode.
  const [picked, setPicked] = useState<BackgroundMode | null>(null);
  const [loadedMode, setLoadedMode] = useState<BackgroundMode | null>(null);
  if (loadedMode === null && state.projectLoaded) setLoadedMode(backgroundMode(state.style.background));
  const mode = picked ?? loadedMode ?? backgroundMode(state.style.background);

  // The Effects tab's sections fold back whenever the selection moves, to none as well.
  const selectedId = state.selected?.id ?? null;
  const lastSelected = useRef(selectedId);
  useEffect(() => {
    if (lastSelected.current === selectedId) return;
    lastSelected.current = selectedId;
    session.update((s) => (Object.keys(s.fxSections).length > 0 ? { ...s, fxSections: {} } : s));
  }, [session, selectedId]);

  const tab = { session, state, ops };
  switch (state.tab) {
    case "video":
      return <CanvasTab {...tab} mode={mode} onMode={setPicked} />;
    case "cursor":
      return <CursorTab {...tab} />;
    case "zoom":
      return <ZoomTab {...tab} />;
    case "camera":
      return <CameraTab {...tab} />;
    case "effects":
      return <EffectsTab {...tab} />;
    case "text":
      return <TextTab {...tab} />;
    case "inserts":
      return <SectionsTab {...tab} />;
    case "audio":
      return <SoundTab session={session} layers={state.layers} />;
    case "keys":
      return <ShortcutsTab state={state} ops={ops} />;
    default:
      return null;
  }
}
