// The tabs that host panels of their own: what the editor hands each of them.
import { useSyncExternalStore } from "react";
import type { EditorSession } from "../editor/session";
import type { EditorState } from "../editor/state";
import {
  activeWebcamLook,
  activeWebcamSegment,
  addSection,
  addText,
  applyTextLook,
  duplicateSection,
  duplicateText,
  importCursorPicture,
  importSectionBackground,
  importSectionLogo,
  importSectionMedia,
  mergeWebcamSegments,
  patchStyle,
  patchWebcamLook,
  removeElement,
  setWebcamEnabled,
  splitWebcamAtPlayhead,
} from "../ops";
import { CameraPanel } from "../panels/camera";
import { CursorPanel } from "../panels/cursor";
import { SectionsPanel } from "../panels/sections";
import { TextPanel } from "../panels/text";
import { formatClockTenths } from "../preview/clock";
import type { InspectorOps } from "./editorOps";

export interface HostedTabProps {
  session: EditorSession;
  state: EditorState;
  ops: InspectorOps;
}

const outside = (t: number, e: { start: number; end: number }) => t < e.start || t > e.end;

export function CursorTab({ state, ops }: HostedTabProps) {
  return (
    <CursorPanel
      style={state.style}
      onPatch={(p) => ops.run(patchStyle, p)}
      onPickCursorImage={() => void importCursorPicture(ops.imports)}
      imgTick={state.imageTick}
    />
  );
}

export function CameraTab({ session, state, ops }: HostedTabProps) {
  // Without a selected segment the one under the playhead is edited: the tab follows the
  // playhead only when that segment changes, not on every frame.
  const activeId = useSyncExternalStore(session.clock.subscribe, () => activeWebcamSegment(ops.view())?.id ?? null);
  if (!state.webcamTake) return <p className="insp-note">No webcam on this take.</p>;
  const segs = state.webcamSegs;
  const active = segs.find((s) => s.id === activeId) ?? null;
  return (
    <CameraPanel
      enabled={Boolean(state.style.webcam.enabled)}
      onEnabled={(on) => ops.run(setWebcamEnabled, on)}
      segs={segs}
      activeId={active?.id ?? null}
      activeSeg={active}
      wc={activeWebcamLook(ops.view())}
      onPatch={(p) => ops.run(patchWebcamLook, p)}
      onPatchSeg={(id, p) => session.patch("webcamSegs", id, p)}
      onSplit={() => ops.run(splitWebcamAtPlayhead, ops.ids)}
      onMerge={() => ops.run(mergeWebcamSegments, ops.ids)}
      onSelect={(id) => {
        const seg = segs.find((s) => s.id === id);
        session.selectBlock(id);
        if (seg && outside(ops.time(), seg)) ops.seek(Math.min(seg.end - 0.05, seg.start + 0.3));
      }}
      onSeek={ops.seek}
      fmtTime={formatClockTenths}
    />
  );
}

export function TextTab({ session, state, ops }: HostedTabProps) {
  const selected = state.selected?.kind === "text" ? (state.texts.find((t) => t.id === state.selected!.id) ?? null) : null;
  return (
    <TextPanel
      texts={state.texts}
      selected={selected}
      fmtTime={formatClockTenths}
      onAdd={(look) => ops.run(addText, ops.ids, look)}
      onSelect={(id) => {
        const text = state.texts.find((t) => t.id === id);
        session.selectBlock(id);
        if (text && outside(ops.time(), text)) ops.seek(Math.min(text.end, text.start + text.animDur * 0.95));
      }}
      onPatch={(id, p) => session.patch("texts", id, p)}
      onRemove={(id) => {
        ops.run(removeElement, "text", id);
        session.selectBlock(null);
      }}
      onDuplicate={(id) => ops.run(duplicateText, ops.ids, id)}
      onApplyLook={(id, look) => ops.run(applyTextLook, id, look)}
    />
  );
}

export function SectionsTab({ session, state, ops }: HostedTabProps) {
  const selected = state.selected?.kind === "insert" ? (state.inserts.find((s) => s.id === state.selected!.id) ?? null) : null;
  return (
    <SectionsPanel
      inserts={state.inserts}
      selected={selected}
      fmtTime={formatClockTenths}
      fileUrl={ops.fileUrl}
      onAdd={(template, placement) => ops.run(addSection, ops.ids, template, placement)}
      onSelect={(id) => {
        const section = state.inserts.find((s) => s.id === id);
        session.selectBlock(id);
        // Whatever its mode, a chosen section shows a still of itself a little way in.
        if (section) ops.playback()?.startSectionPreview(id, Math.min(1.4, 0.4 * section.duration), false);
      }}
      onPatch={(id, p) => session.patch("inserts", id, p)}
      onRemove={(id) => {
        ops.run(removeElement, "insert", id);
        session.selectBlock(null);
      }}
      onDuplicate={(id) => ops.run(duplicateSection, ops.ids, id)}
      onPreview={(id) => {
        const section = state.inserts.find((s) => s.id === id);
        const playback = ops.playback();
        if (!section || !playback) return;
        if (section.mode === "overlay") {
          if (session.clock.get().sectionPreview) playback.endSectionPreview(false);
          ops.seek(section.at);
          ops.play();
        } else playback.startSectionPreview(id, 0, true);
      }}
      onImportMedia={(id) => void importSectionMedia(ops.imports, id)}
      onImportPicture={(id, field) =>
        void (field === "logo" ? importSectionLogo(ops.imports, id) : importSectionBackground(ops.imports, id))
      }
    />
  );
}
