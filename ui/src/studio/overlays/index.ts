export {
  ClipMenu,
  StudioClipMenu,
  clipMenuValues,
  type ClipMenuAt,
  type ClipMenuProps,
  type StudioClipMenuProps,
} from "./ClipMenu";
export { CropOverlay, type CropOverlayProps } from "./CropOverlay";
export { FocusOverlay, type FocusOverlayProps } from "./FocusOverlay";
export { ZoomPointsOverlay, type ZoomPointsOverlayProps } from "./ZoomPointsOverlay";
export { PreviewHandles, type PreviewHandlesProps } from "./PreviewHandles";
export { clampCropRect, placeMenu, type CropRectPx } from "./geometry";
export * from "./rules";
export { PreviewOverlays, type OverlayPatches, type PreviewOverlaysProps } from "./PreviewOverlays";
