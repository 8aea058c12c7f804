import * as commands from "../bridge/commands";
import { programWindows, type WindowLayer } from "../bridge/overlays";
import { emitPaused, emitRecorded, onceRegion } from "../bridge/windowEvents";
import { currentWindow, type AppWindow } from "../framework/window";
import { browserCamera, type CameraAccess } from "./webcam";

// Everything the launcher reaches outside its page: the program's commands, the window events,
// the overlay windows, its own window, the camera and the clock. Tests swap in their own.

/** The operations the launcher uses on its own window. */
export type LauncherWindow = Pick<
  AppWindow,
  "scaleFactor" | "setSize" | "setPosition" | "setAlwaysOnTop" | "center" | "show" | "hide" | "setFocus"
>;

export type LauncherCommands = Pick<
  typeof commands,
  | "listMonitors"
  | "listWindows"
  | "listAudioInputs"
  | "windowThumbnail"
  | "screenThumbnail"
  | "startRecording"
  | "pauseRecording"
  | "resumeRecording"
  | "cancelRecording"
  | "stopRecording"
  | "hideLauncher"
  | "showLauncher"
  | "showStudio"
  | "recordingsDir"
  | "exportBegin"
  | "exportChunk"
  | "exportEnd"
  | "writeRecordingText"
>;

export interface LauncherDeps extends LauncherCommands {
  emitPaused: typeof emitPaused;
  emitRecorded: typeof emitRecorded;
  onceRegion: typeof onceRegion;
  windows: WindowLayer;
  own: LauncherWindow;
  camera: CameraAccess;
  sleep: (ms: number) => Promise<void>;
}

export function programDeps(): LauncherDeps {
  return {
    ...commands,
    emitPaused,
    emitRecorded,
    onceRegion,
    windows: programWindows,
    own: currentWindow(),
    camera: browserCamera,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
}
