import type { ReactNode } from "react";
import type { BlurRegion } from "../../model/elements/blur";
import type { Camera3DBlock } from "../../model/elements/camera3d";
import type { Effect } from "../../model/elements/effect";
import type { PopOut } from "../../model/elements/popOut";
import type { TextOverlay } from "../../model/elements/textOverlay";
import type { ZoomBlock, ZoomKey } from "../../model/elements/zoom";
import type { WebcamStyle } from "../../model/webcamStyle";
import type { FrameLayout } from "../../render/types";
import { CropOverlay } from "./CropOverlay";
import { FocusOverlay } from "./FocusOverlay";
import type { CropRectPx } from "./geometry";
import { PreviewHandles } from "./PreviewHandles";
import {
  bubbleMovePatch,
  bubbleResizePatch,
  camPanPatch,
  camRotatePatch,
  camScalePatch,
  effectCentre,
  effectFocusPatch,
  fractionsToPixels,
  fxMovePatch,
  overlayView,
  pixelsToFractions,
  zoomFocusPatch,
  type HandleTargets,
  type OverlayState,
} from "./rules";
import { ZoomPointsOverlay } from "./ZoomPointsOverlay";

/**
 * Patches of one element by id in each list, and of the active webcam look. The 3D camera's
 * changes add to the pose, so they come as an update of the block as the editor holds it then:
 * two moves between renders both count.
 */
export interface OverlayPatches {
  blur(id: string, patch: Partial<BlurRegion>): void;
  pop(id: string, patch: Partial<PopOut>): void;
  fx(id: string, patch: Partial<Effect>): void;
  zoom(id: string, patch: Partial<ZoomBlock>): void;
  text(id: string, patch: Partial<TextOverlay>): void;
  cam(id: string, update: (block: Camera3DBlock) => Partial<Camera3DBlock>): void;
  look(patch: Partial<WebcamStyle>): void;
}

export interface PreviewOverlaysProps {
  state: OverlayState;
  contentSize: { w: number; h: number };
  pictureSize: { w: number; h: number };
  /** The crop rectangle being edited in crop mode, in content pixels. */
  cropRect: CropRectPx | null;
  onCropChange(rect: CropRectPx): void;
  onCropApply(): void;
  onCropRemove(): void;
  onCropCancel(): void;
  /** Ends the edit modes. */
  onDone(): void;
  zoomPoint: number;
  onZoomPoint(index: number): void;
  patch: OverlayPatches;
  layoutRef: { readonly current: FrameLayout };
  scale: number;
  cw: number;
  ch: number;
}

function Toolbar({ children }: { children: ReactNode }) {
  return <div className="crop-toolbar">{children}</div>;
}

/** The overlay the studio shows over its preview for the current tab, selection and edit modes. */
export function PreviewOverlays(p: PreviewOverlaysProps) {
  const view = overlayView(p.state);
  const { lists } = p.state;
  const picture = p.pictureSize;
  const done = (
    <Toolbar>
      <button type="button" className="btn btn-primary small" onClick={p.onDone}>
        Done
      </button>
    </Toolbar>
  );

  switch (view.kind) {
    case "none":
      return null;
    case "crop":
      return (
        <>
          {p.cropRect && (
            <CropOverlay videoW={p.contentSize.w} videoH={p.contentSize.h} rect={p.cropRect} onChange={p.onCropChange} />
          )}
          <Toolbar>
            <button type="button" className="btn btn-primary small" onClick={p.onCropApply}>
              Apply
            </button>
            <button type="button" className="btn small" onClick={p.onCropRemove}>
              Remove
            </button>
            <button type="button" className="btn small" onClick={p.onCropCancel}>
              Cancel
            </button>
          </Toolbar>
        </>
      );
    case "area": {
      const list: readonly { id: string; x: number; y: number; w: number; h: number }[] =
        view.target === "blur" ? lists.blurs : view.target === "pop" ? lists.pops : lists.fx;
      const el = list.find((e) => e.id === view.id);
      if (!el) return null;
      const change = (r: CropRectPx) => p.patch[view.target](view.id, pixelsToFractions(r, picture));
      return (
        <>
          <CropOverlay videoW={picture.w} videoH={picture.h} rect={fractionsToPixels(el, picture)} onChange={change} />
          {done}
        </>
      );
    }
    case "focus": {
      if (view.target === "fx") {
        const e = lists.fx.find((f) => f.id === view.id);
        if (!e) return null;
        const c = effectCentre(e);
        return (
          <>
            <FocusOverlay cx={c.cx} cy={c.cy} onChange={(x, y) => p.patch.fx(e.id, effectFocusPatch(e, x, y))} />
            {done}
          </>
        );
      }
      const z = lists.zooms.find((zb) => zb.id === view.id);
      if (!z) return null;
      return (
        <>
          <FocusOverlay cx={z.cx} cy={z.cy} onChange={(x, y) => p.patch.zoom(z.id, zoomFocusPatch(x, y))} />
          {done}
        </>
      );
    }
    case "points": {
      const z = lists.zooms.find((zb) => zb.id === view.id);
      if (!z?.keys) return null;
      return (
        <>
          <ZoomPointsOverlay
            keys={z.keys}
            selected={p.zoomPoint}
            onSelect={p.onZoomPoint}
            onChange={(keys: ZoomKey[]) => p.patch.zoom(z.id, { keys })}
          />
          {done}
        </>
      );
    }
    case "handles":
      return <Handles {...p} targets={view.targets} />;
  }
}

function Handles(p: PreviewOverlaysProps & { targets: HandleTargets }) {
  const { lists, selected, pose } = p.state;
  const cam = (make: (block: Camera3DBlock, key: "from" | "to") => Partial<Camera3DBlock>) => {
    const block = pose !== null && selected?.kind === "cam" ? lists.cams.find((c) => c.id === selected.id) : undefined;
    if (block && pose) p.patch.cam(block.id, (current) => make(current, pose));
  };
  return (
    <PreviewHandles
      layoutRef={p.layoutRef}
      scale={p.scale}
      cw={p.cw}
      ch={p.ch}
      targets={p.targets}
      onBubbleMove={(fx, fy) => p.patch.look(bubbleMovePatch(fx, fy))}
      onBubbleResize={(size) => p.patch.look(bubbleResizePatch(size))}
      onPopMove={(id, tx, ty) => p.patch.pop(id, { tx, ty })}
      onTextMove={(id, x, y) => p.patch.text(id, { x, y })}
      onFxMove={(id, x, y) => {
        const e = lists.fx.find((f) => f.id === id);
        if (e) p.patch.fx(id, fxMovePatch(e, x, y, { w: p.cw, h: p.ch }, p.layoutRef.current, p.pictureSize));
      }}
      onCamRotate={(dx, dy) => cam((b, k) => camRotatePatch(b, k, dx, dy))}
      onCamPan={(dx, dy) => cam((b, k) => camPanPatch(b, k, dx, dy))}
      onCamScale={(d) => cam((b, k) => camScalePatch(b, k, d))}
    />
  );
}
