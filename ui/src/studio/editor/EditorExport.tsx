// The export dialog as the editor hosts it: the run reads the editor's state when it starts, stops
// the playback and turns the session's export flag on, so the preview and the keys stay idle until
// it ends. Mounted for the editor's life, so the last error is still there when the dialog reopens.
import { useCallback, useEffect, useRef } from "react";
import { recordingFileUrl } from "../../bridge/assets";
import { nativeExportSize, type ExportMediaElement } from "../../export";
import { wantedMedia } from "../../media/mediaCache";
import type { PlaybackOps } from "../preview/types";
import {
  ExportDialog,
  revealExport,
  useExportRun,
  type ExportMediaCache,
  type ExportRunDeps,
  type ExportRunInputs,
} from "../export";
import type { EditorSession } from "./session";
import type { EditorSlotProps } from "./StudioEditor";

export interface EditorExportProps extends EditorSlotProps {
  /** The studio's media cache (the sections' pictures and videos, the background clip). */
  media: ExportMediaCache;
  /** The recording's name as the top bar shows it. */
  name: string;
  runDeps?: ExportRunDeps;
  storage?: Storage | null;
}

/** The editor's values as the export reads them when it starts. */
export function editorExportInputs(
  session: EditorSession,
  playback: PlaybackOps | null,
  media: ExportMediaCache,
  name: string,
): ExportRunInputs {
  const s = session.state.get();
  const d = session.derived();
  // The page's deps make real media elements; the session only names the part it uses.
  const element = session.video();
  const video = element as unknown as ExportMediaElement | null;
  const webcam = session.webcam();
  const videos = wantedMedia(s.inserts, s.style.background).filter((m) => m.kind === "video");
  return {
    compose: d.compose,
    track: d.drawingTrack,
    video,
    pictureSize: d.pictureSize,
    sourceOffset: d.sourceOffset,
    aspect: d.aspect,
    recordingName: name,
    entries: d.timeline.entries,
    sourceUrl: element?.src ?? "",
    layers: s.layers,
    audioElements: session.audioElements(),
    webcamElement: webcam as unknown as ExportMediaElement | null,
    webcamTake: s.webcamTake,
    webcamUrl: webcam?.src ?? "",
    mediaUrls: Object.fromEntries(videos.map((m) => [m.file, recordingFileUrl(session.dir, m.file)])),
    job: { dir: session.dir },
    media,
    playing: session.clock.get().playing,
    stopPlayback: () => playback?.stop(),
    resumePlayback: () => {
      if (!session.clock.get().playing) playback?.togglePlay();
    },
  };
}

export function EditorExport({ session, state, derived, playback, media, name, runDeps, storage }: EditorExportProps) {
  const live = useRef({ playback, media, name });
  useEffect(() => {
    live.current = { playback, media, name };
  });
  const read = useCallback(() => {
    const { playback, media, name } = live.current;
    return editorExportInputs(session, playback, media, name);
  }, [session]);
  const setExporting = useCallback(
    (exporting: boolean) => session.update((s) => (s.exporting === exporting ? s : { ...s, exporting })),
    [session],
  );
  const run = useExportRun(read, runDeps, setExporting);
  // An editor that closes mid-run lets its export go rather than writing into a closed view.
  const { cancel } = run;
  useEffect(() => cancel, [cancel]);

  if (!state.exportOpen) return null;
  const { w, h } = derived.pictureSize;
  const padding = derived.compose?.style.padding ?? state.style.padding;
  const close = () => {
    run.open();
    session.update((s) => ({ ...s, exportOpen: false }));
  };
  return (
    <ExportDialog
      sourceHeight={h}
      native={nativeExportSize(w, h, derived.aspect, padding)}
      running={run.state.running}
      progress={run.state.progress}
      stage={run.state.stage}
      error={run.state.error}
      donePath={run.state.donePath}
      doneNote={run.state.doneNote}
      pathNote={run.state.pathNote}
      onStart={run.start}
      onCancel={run.cancel}
      onClose={close}
      onReveal={revealExport}
      storage={storage}
    />
  );
}
