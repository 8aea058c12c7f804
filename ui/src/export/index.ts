// The export pipeline: the edit to an MP4 file through the web view's encoders and the export sink.
export {
  AUDIO_RATE,
  mixAudioLayers,
  pickAudioCodec,
  remapAudioToEdit,
  type AudioCodecChoice,
  type ExportAudioLayer,
} from "./audio";
export { chooseEncoder, encoderCandidates, type EncoderCandidate } from "./candidates";
export { entryFrames, isIdentityEdit } from "./edit";
export { DEFAULT_MEMORY_LIMIT_BYTES, exportVideo } from "./exportVideo";
export { seekQuietly } from "./feeder";
export { fallbackNote } from "./fallbacks";
export {
  newCancelToken,
  type CancelToken,
  type ExportExtras,
  type ExportFallback,
  type ExportMediaElement,
  type ExportOptions,
  type ExportResult,
  type ExportWebcam,
  type InsertMediaPreparer,
} from "./types";
export { nativeExportSize, type NativeSize } from "./nativeSize";
export { PIECE_BYTES, PieceStream, slices } from "./pieces";
export { pageExportPlatform, type ExportPlatform } from "./platform";
export { waitForEncoderQueue } from "./videoEncoder";
export {
  exportBitrate,
  exportQualities,
  h264LevelCandidates,
  h264Levels,
  isExportQuality,
  QUALITY_KEYS,
  type ExportQuality,
} from "./quality";
export { formatRemaining, timingSummary, type PhaseSeconds } from "./timing";
