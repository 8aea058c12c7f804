export { formatClockTenths, formatTimecode } from "./clock";
export { estimateFrameTime, planFrame } from "./frameStep";
export { planOperation, type PlaybackOp } from "./operations";
export {
  createPlayback,
  dragWindow,
  markDrawn,
  startFrameLoop,
  type DrawnFrame,
  type Playback,
  type PlaybackOptions,
} from "./playback";
export { handleScale, holderSize, previewAspect, previewCanvasSize } from "./size";
export {
  END_TOLERANCE,
  initialPlaybackState,
  shownOutputTime,
  type EditView,
  type FrameDraw,
  type FramePlan,
  type PlaybackPlan,
  type PlaybackState,
  type VideoAction,
  type VideoReading,
} from "./step";
export type * from "./types";
export { studioRenderEnv } from "./env";
export { useDevicePixelRatio, useMediaCache, usePreviewSize, type PreviewSize } from "./hooks";
