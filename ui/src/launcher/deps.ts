import * as commands from "../bridge/commands";
import { programWindows, type WindowLayer } from "../bridge/overlays";
import { emitPaused, emitRecorded, onceRegion } from "../bridge/windowEvents";
import { currentWindow, type Position, type Size } from "../framework/window";
import { browserCamera, type CameraAccess } from "./webcam";

// Everything the launcher reaches outside its page: the program's commands, the window events,
// the overlay windows, its own window, the camera and the clock. Tests swap in their own.

/** The operations the launcher uses on its own window. */
export interface LauncherWindow {
  scaleFactor(): Promise<number>;
  setSize(size: Size, unit?: "logical" | "physical"): Promise<unknown>;
  setPosition(position: Position, unit?: "logical" | "physical"): Promise<unknown>;
  setAlwaysOnTop(value: boolean): Promise<unknown>;
  center(): Promise<unknown>;
  show(): Promise<unknown>;
  hide(): Promise<unknown>;
  setFocus(): Promise<unknown>;
}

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
    listMonitors: commands.listMonitors,
    listWindows: commands.listWindows,
    listAudioInputs: commands.listAudioInputs,
    windowThumbnail: commands.windowThumbnail,
    screenThumbnail: commands.screenThumbnail,
    startRecording: commands.startRecording,
    pauseRecording: commands.pauseRecording,
    resumeRecording: commands.resumeRecording,
    cancelRecording: commands.cancelRecording,
    stopRecording: commands.stopRecording,
    hideLauncher: commands.hideLauncher,
    showLauncher: commands.showLauncher,
    showStudio: commands.showStudio,
    recordingsDir: commands.recordingsDir,
    exportBegin: commands.exportBegin,
    exportChunk: commands.exportChunk,
    exportEnd: commands.exportEnd,
    writeRecordingText: commands.writeRecordingText,
    emitPaused,
    emitRecorded,
    onceRegion,
    windows: programWindows,
    own: currentWindow(),
    camera: browserCamera,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
}
