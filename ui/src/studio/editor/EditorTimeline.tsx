// The timeline and the clip menu as the editor fills them in: their results run as edit operations.
import { cutAtPlayhead, deleteClip, setClipSpeed } from "../ops";
import { StudioClipMenu, type ClipMenuAt } from "../overlays";
import { Timeline, retimeBlock, useStudioTimeline } from "../timeline";
import { shownOutputTime } from "./derived";
import type { EditorState } from "./state";
import type { EditorSlotProps } from "./StudioEditor";
import { useStore } from "./useStore";

const noClicks: readonly never[] = [];

export function EditorTimeline({
  session,
  state,
  derived,
  playback,
  onClipMenu,
}: EditorSlotProps & {
  onClipMenu: (menu: ClipMenuAt) => void;
}) {
  const { time, sectionPreview } = useStore(session.clock);
  const content = useStudioTimeline({
    zooms: state.zooms,
    blurs: state.blurs,
    cams: state.cams,
    webcamSegs: state.webcamSegs,
    pops: state.pops,
    fx: state.fx,
    texts: state.texts,
    inserts: state.inserts,
    clips: state.clips,
    clicks: derived.drawingTrack?.clicks ?? noClicks,
    layers: state.layers,
    edit: derived.timeline,
    duration: state.duration,
  });
  return (
    <Timeline
      {...content}
      current={shownOutputTime(derived.timeline, time, sectionPreview)}
      selectedId={state.selected?.id ?? null}
      selectedClipId={state.selectedClip}
      onSeek={(T) => playback?.seekOutput(T)}
      onScrub={(held) => playback?.scrub(held)}
      onSelectBlock={(id) => session.selectBlock(id)}
      onSelectClip={(id) => session.update((s) => ({ ...s, selectedClip: id }))}
      onClipMenu={(clipId, x, y) => onClipMenu({ clipId, x, y })}
      onChangeBlock={(id, change) =>
        session.update((s) => {
          const ctx = { edit: derived.timeline, clipSpans: derived.clipSpans, duration: s.duration };
          const changed = retimeBlock(s, ctx, id, change);
          // The timeline hands lists back read-only; the editor replaces its lists whole and never changes them.
          return changed ? { ...s, ...(changed as Partial<EditorState>) } : s;
        })
      }
    />
  );
}

export function EditorClipMenu({
  session,
  state,
  menu,
  onClose,
}: EditorSlotProps & {
  menu: ClipMenuAt;
  onClose: () => void;
}) {
  const { time } = useStore(session.clock);
  return (
    <StudioClipMenu
      menu={menu}
      clips={state.clips}
      playhead={time}
      onCut={() => {
        session.run(cutAtPlayhead, session.ids);
        onClose();
      }}
      onSpeed={(clipId, value) => session.run(setClipSpeed, value, clipId)}
      onDelete={(clipId) => {
        session.run(deleteClip, clipId);
        onClose();
      }}
      onClose={onClose}
    />
  );
}
