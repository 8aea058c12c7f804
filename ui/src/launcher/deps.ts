import * as commands from "../bridge/commands";
import { programWindows, type WindowLayer } from "../bridge/overlays";
import { emitPaused, emitRecorded, onceRegion } from "../bridge/windowEvents";
import { currentWindow, type AppWindow } from "../framework/window";
import { browserCamera, type CameraAccess } from "./webcam";
import { programCompositing, type CompositingSource } from "../bridge/compositing";
import { drawn, tellPainted } from "../framework/drawn";

// Everything the launcher reaches outside its page: the program's commands, the window events,
// the overlay windows, its own window, the camera and the clock. Tests swap in their own.

/** The operations the launcher uses on its own window. */
export type LauncherWindow = Pick<
  AppWindow,
  "scaleFactor" | "setSize" | "setPosition" | "setAlwaysOnTop" | "center" | "show" | "hide" | "setFocus" | "setShape"
>;

/** Stills of the screen handed to the picker: made from a PNG data URL, dropped when it closes. */
export interface StillStore {
  create: (dataUrl: string) => Promise<string>;
  revoke: (url: string) => void;
}

// A blob URL lives as long as the launcher's page, and any page of the program may load it.
export const blobStills: StillStore = {
  create: async (dataUrl) => URL.createObjectURL(await (await fetch(dataUrl)).blob()),
  revoke: (url) => URL.revokeObjectURL(url),
};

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
  | "exportAbort"
  | "writeRecordingText"
>;

export interface LauncherDeps extends LauncherCommands {
  emitPaused: typeof emitPaused;
  emitRecorded: typeof emitRecorded;
  onceRegion: typeof onceRegion;
  windows: WindowLayer;
  own: LauncherWindow;
  camera: CameraAccess;
  compositing: CompositingSource;
  stills: StillStore;
  sleep: (ms: number) => Promise<void>;
  /** Resolves once the page's present look has been drawn. */
  afterDrawn: () => Promise<void>;
  /** Tells the program the window shows its page, so that the held pages may load. */
  painted: () => Promise<void>;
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
    compositing: programCompositing,
    stills: blobStills,
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    afterDrawn: drawn,
    painted: tellPainted,
  };
}
