// The webcam's looks, layout and drawers, as the compositor calls them.
export { bubbleBehaviour, type BubbleBehaviour } from "./behaviour";
export {
  drawBubble,
  drawCardCamera,
  drawFullFrameCamera,
  drawMorphingCamera,
  drawScreenBehind,
  drawSplitPane,
  type FullFrameStyle,
} from "./cameras";
export { drawNameTag, drawWebcamBackdrop, drawWebcamBorder, drawWebcamShadow, type OutlinePath } from "./decor";
export { drawWebcamImage, webcamCrop, webcamFilter } from "./feed";
export { blendWebcamStyle, bubbleRect, lerpRect, lookRect, splitLayout, type SplitLayout } from "./layout";
export { morphShapeOf, webcamShapePath, type MorphShape } from "./outline";
export { activeWebcamState, emptyWebcamState, type WebcamState } from "./state";
export { lookMode, type WebcamMode } from "./values";
