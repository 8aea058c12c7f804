// The reference edit every studio benchmark, golden frame and end-to-end test starts from: a 60 s
// 1920 × 1080 30 fps recording of a moving dashboard, its pointer and key file, a webcam take and
// the project that edits them.
export {
  REFERENCE_FPS,
  REFERENCE_H,
  REFERENCE_SECONDS,
  REFERENCE_W,
  TYPED_TEXT,
  fractionOf,
  referenceBoxes,
  referenceClicks,
} from "./layout";
export { paintReferencePicture, typedCount } from "./picture";
export { referenceComposeInput, referenceDrawingTrack, referenceFrames, referenceProject } from "./project";
export { referenceMeta, referenceMouseTrack, referenceTrack, referenceWebcamTiming } from "./track";
export { WEBCAM_H, WEBCAM_W, paintReferenceWebcam } from "./webcam";
