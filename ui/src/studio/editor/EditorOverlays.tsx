// The preview's overlays as the editor fills them in: what shows follows the state and the clock's
// section preview; each result is an edit operation or a patch of the element it moved.
import { useMemo, useSyncExternalStore } from "react";
import { activeWebcamSegment, applyCrop, cancelCrop, patchElement, patchWebcamLook, removeCrop } from "../ops";
import { overlayStateOf, PreviewOverlays, type OverlayPatches } from "../overlays";
import type { EditorSession } from "./session";
import type { EditorSlotProps } from "./StudioEditor";

function overlayPatches(session: EditorSession): OverlayPatches {
  return {
    blur: (id, p) => session.patch("blurs", id, p),
    pop: (id, p) => session.patch("pops", id, p),
    fx: (id, p) => session.patch("fx", id, p),
    zoom: (id, p) => session.patch("zooms", id, p),
    text: (id, p) => session.patch("texts", id, p),
    // Read from the block as the state holds it when the move arrives.
    cam: (id, change) =>
      session.run((v) => {
        const block = v.cams.find((c) => c.id === id);
        return block ? patchElement(v, "cams", id, change(block)) : v;
      }),
    look: (p) => session.run(patchWebcamLook, p),
  };
}

export function EditorOverlays({ session, state, derived, layout, handleScale, canvasSize }: EditorSlotProps) {
  // Of the clock only the section preview and the webcam segment under the playhead matter here,
  // so the playhead's frames do not re-render the overlays.
  const sectionPreview = useSyncExternalStore(session.clock.subscribe, () => session.clock.get().sectionPreview);
  const segment = useSyncExternalStore(session.clock.subscribe, () => activeWebcamSegment(session.view())?.id ?? null);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const view = useMemo(() => overlayStateOf(session.view()), [session, state, sectionPreview, segment]);
  const patch = useMemo(() => overlayPatches(session), [session]);
  const layoutRef = useMemo(() => ({ current: layout }), [layout]);
  return (
    <PreviewOverlays
      state={view}
      contentSize={derived.contentSize}
      pictureSize={derived.pictureSize}
      cropRect={state.cropRect}
      onCropChange={(cropRect) => session.update((s) => ({ ...s, cropRect }))}
      onCropApply={() => session.run(applyCrop)}
      onCropRemove={() => session.run(removeCrop)}
      onCropCancel={() => session.run(cancelCrop)}
      onDone={() => session.clearEditModes()}
      zoomPoint={state.editZoom?.point ?? 0}
      onZoomPoint={(point) => session.update((s) => (s.editZoom ? { ...s, editZoom: { id: s.editZoom.id, point } } : s))}
      patch={patch}
      layoutRef={layoutRef}
      scale={handleScale}
      cw={canvasSize.w}
      ch={canvasSize.h}
    />
  );
}
