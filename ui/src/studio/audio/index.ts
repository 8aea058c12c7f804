export { createAudioCleanup, pageCleanupPlatform, type AudioCleanup, type CleanupTarget } from "./cleanupJob";
export { decodeSound, loadAudioLayer, loadWebcamTiming, pageAudioLoading, type AudioLoading } from "./load";
