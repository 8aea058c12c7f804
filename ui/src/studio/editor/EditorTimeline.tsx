// The timeline and the clip menu as the editor hosts them until a view of its own is slotted in.
import { clampSpeed } from "../../model/elements/clip";
import { removeClip, splitClipAt } from "../../model/clips";
import { StudioClipMenu, type ClipMenuAt } from "../overlays";
import { Timeline, retimeBlock, useStudioTimeline } from "../timeline";
import { shownOutputTime } from "./derived";
import type { EditorSession } from "./session";
import type { ElementLists } from "./state";
import type { EditorSlotProps } from "./StudioEditor";
import { useStore } from "./useStore";

const noClicks: readonly never[] = [];

/** Cuts the clip under the playhead (nothing when the playhead is too close to a clip's edge). */
export function cutAtPlayhead(session: EditorSession): void {
  const t = session.clock.get().time;
  session.update((s) => ({ ...s, clips: splitClipAt(s.clips, t, session.clipId) }));
}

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
      onSelectBlock={(id) => session.selectBlock(id)}
      onSelectClip={(id) => session.update((s) => ({ ...s, selectedClip: id }))}
      onClipMenu={(clipId, x, y) => onClipMenu({ clipId, x, y })}
      onChangeBlock={(id, change) =>
        session.update((s) => {
          const ctx = { edit: derived.timeline, clipSpans: derived.clipSpans, duration: s.duration };
          const changed = retimeBlock(s, ctx, id, change);
          // The timeline hands lists back read-only; the editor replaces its lists whole and never changes them.
          return changed ? { ...s, ...(changed as Partial<ElementLists>) } : s;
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
        cutAtPlayhead(session);
        onClose();
      }}
      onSpeed={(clipId, value) => session.patch("clips", clipId, { speed: clampSpeed(value) })}
      onDelete={(clipId) => {
        session.update((s) => ({
          ...s,
          clips: removeClip(s.clips, clipId),
          selectedClip: s.selectedClip === clipId ? null : s.selectedClip,
        }));
        onClose();
      }}
      onClose={onClose}
    />
  );
}
