// What the editor reaches outside its page: the program's commands, media elements, pictures
// and timers. Tests put fakes in their place.
import { saveBeforeExit } from "../../framework/beforeExit";
import { invoke } from "../../framework/ipc";
import * as commands from "../../bridge/commands";
import { recordingFileUrl } from "../../bridge/assets";
import type { AudioTrack, MouseTrack, RecordingMeta } from "../../bridge/types";
import { backgroundImage, loadBackgroundImage } from "../../media/backgroundImages";
import { loadStickerMedia } from "../../media/stickers";
import { mediaDuration, type AudioKind, type AudioLayer } from "../../media/audio";
import { loadAudioLayer, loadWebcamTiming, pageCleanupPlatform } from "../audio";
import type { CleanupPlatform } from "../audio/cleanupJob";
import { openDialog, type ImportDeps, type PresetDeps } from "../ops";
import { saveFileDialog } from "../../bridge/dialogs";
import { mediaBecameReady } from "../preview/readiness";

/** The part of a media element the editor makes, listens to and releases. */
export interface EditorMedia extends EventTarget {
  src: string;
  crossOrigin: string | null;
  preload: string;
  muted: boolean;
  currentTime: number;
  readonly duration: number;
  pause(): void;
  load(): void;
  removeAttribute(name: string): void;
}

export interface EditorDeps {
  readMouseData(id: string): Promise<MouseTrack>;
  /** Rejects with the program's error text, so a missing file can be told from an unreadable one. */
  readProjectText(name: string): Promise<string>;
  writeRecordingText(name: string, content: string): Promise<void>;
  renameRecording(id: string, name: string): Promise<void>;
  readImageDataUrl(path: string): Promise<string>;
  /** True once the picture is loaded under the key. */
  loadPicture(key: string, url: string): Promise<boolean>;
  loadSticker(file: string, url: string, isGif: boolean): Promise<unknown>;
  /** Runs `save` before the program ends, until the returned function is called. */
  saveBeforeExit(save: () => Promise<unknown>): () => void;
  loadAudioLayer(meta: RecordingMeta, dir: string, track: AudioTrack, kind: AudioKind): Promise<AudioLayer | null>;
  loadWebcamTiming(meta: RecordingMeta): Promise<{ startVideoSec: number } | null>;
  mediaDuration(element: EditorMedia): Promise<number>;
  /** Gate and normalisation of the audio layers. */
  cleanupPlatform: CleanupPlatform<AudioBuffer>;
  createVideo(): EditorMedia;
  createAudio(): EditorMedia;
  fileUrl(dir: string, file: string): string;
  /** The dialogs and file copies of the imports and the style presets. */
  openDialog: ImportDeps["openDialog"];
  importMedia: ImportDeps["importMedia"];
  saveDialog: PresetDeps["saveDialog"];
  writeTextFile: PresetDeps["writeTextFile"];
  readTextAbs: PresetDeps["readTextAbs"];
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  now(): number;
  log(message: string, detail?: unknown): void;
}

function readProjectText(name: string): Promise<string> {
  return invoke<unknown>("read_recording_text", { name }).then((text) => (typeof text === "string" ? text : ""));
}

export const programEditorDeps: EditorDeps = {
  readMouseData: commands.readMouseData,
  readProjectText,
  writeRecordingText: commands.writeRecordingText,
  renameRecording: commands.renameRecording,
  readImageDataUrl: commands.readImageDataUrl,
  // Each picture that loads tells the preview, which draws again with it.
  loadPicture: async (key, url) => {
    await loadBackgroundImage(key, url);
    const loaded = backgroundImage(key) !== undefined;
    if (loaded) mediaBecameReady();
    return loaded;
  },
  loadSticker: async (file, url, isGif) => {
    const media = await loadStickerMedia(file, url, isGif);
    if (media) mediaBecameReady();
    return media;
  },
  saveBeforeExit,
  loadAudioLayer: (meta, dir, track, kind) => loadAudioLayer(meta, dir, track, kind),
  loadWebcamTiming: (meta) => loadWebcamTiming(meta),
  mediaDuration,
  cleanupPlatform: pageCleanupPlatform,
  createVideo: () => document.createElement("video"),
  createAudio: () => document.createElement("audio"),
  fileUrl: recordingFileUrl,
  openDialog,
  importMedia: commands.importMedia,
  saveDialog: saveFileDialog,
  writeTextFile: commands.writeTextFile,
  readTextAbs: commands.readTextAbs,
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => Date.now(),
  log: (message, detail) => console.warn(message, detail ?? ""),
};
