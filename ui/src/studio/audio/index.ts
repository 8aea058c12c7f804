export { createAudioCleanup, pageCleanupPlatform, type AudioCleanup, type CleanupTarget } from "./cleanupJob";
export { loadAudioLayer, loadWebcamTiming, pageAudioLoading, type AudioLoading } from "./load";
