export { webAudioBuffer, type AudioBufferLike, type MakeBuffer } from "./buffers";
export { cleanUpAudio, type CleanUpOptions } from "./cleanup";
export { mediaDuration, syncMediaElement, type MeasuredElement, type SyncedElement } from "./elements";
export { LAYER_LABELS, recordingMsToVideoSec, wantsCleanUp, type AudioKind, type AudioLayer } from "./layer";
export { waveformPeaks } from "./peaks";
export { encodeWavFloat32, wavFloat32Bytes } from "./wav";
