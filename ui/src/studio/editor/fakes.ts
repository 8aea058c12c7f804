// The program and the page as the editor sees them, for the editor's tests.
import type { AudioTrack } from "../../bridge/types";
import type { AudioKind, AudioLayer } from "../../media/audio";
import { testLayer } from "../../testing/audioLayers";
import type { EditorDeps, EditorMedia } from "./deps";

export const MISSING = "No such file or directory (os error 2)";

export class FakeMedia extends EventTarget implements EditorMedia {
  src = "";
  crossOrigin: string | null = null;
  preload = "";
  muted = false;
  currentTime = 0;
  duration = NaN;
  released = false;
  pause() {}
  load() {
    if (!this.src) this.released = true;
  }
  removeAttribute(name: string) {
    if (name === "src") this.src = "";
  }
  loaded(duration: number) {
    this.duration = duration;
    this.dispatchEvent(new Event("loadedmetadata"));
  }
}

export function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => ((resolve = a), (reject = b)));
  return { promise, resolve, reject };
}

// The program and the page as the editor sees them; each load waits until the test lets it go.
export class World {
  writes: { name: string; content: string }[] = [];
  logs: string[] = [];
  videos: FakeMedia[] = [];
  audios: FakeMedia[] = [];
  project = deferred<string>();
  mouse = deferred<unknown>();
  layers = new Map<AudioKind, ReturnType<typeof deferred<AudioLayer | null>>>();
  webcam = deferred<{ startVideoSec: number } | null>();
  renames: string[] = [];
  failWrite = false;
  /** Writes wait for this before they are stored, when set. */
  writeGate: Promise<void> | null = null;
  /** Sticker loads asked for, "file url gif"; each answers what `stickerAnswers` holds next, else nothing. */
  stickerLoads: string[] = [];
  stickerAnswers: unknown[] = [];
  /** What the editor asked to run before the program ends. */
  beforeExit = new Set<() => Promise<unknown>>();

  layer(kind: AudioKind) {
    if (!this.layers.has(kind)) this.layers.set(kind, deferred());
    return this.layers.get(kind)!;
  }

  deps(): EditorDeps {
    return {
      readMouseData: () => this.mouse.promise as never,
      readProjectText: () => this.project.promise,
      writeRecordingText: async (name, content) => {
        if (this.writeGate) await this.writeGate;
        if (this.failWrite) throw "Disk full (os error 28)";
        this.writes.push({ name, content });
      },
      renameRecording: async (id, name) => void this.renames.push(`${id} ${JSON.stringify(name)}`),
      readImageDataUrl: async (path) => `data:${path}`,
      loadPicture: async () => true,
      loadSticker: async (file, url, isGif) => {
        this.stickerLoads.push(`${file} ${url} ${isGif}`);
        return this.stickerAnswers.shift();
      },
      saveBeforeExit: (save) => {
        this.beforeExit.add(save);
        return () => void this.beforeExit.delete(save);
      },
      loadAudioLayer: (_m, _d, _t: AudioTrack, kind) => this.layer(kind).promise,
      loadWebcamTiming: () => this.webcam.promise,
      mediaDuration: async (e) => e.duration,
      cleanupPlatform: {
        cleanUp: (raw) => raw,
        encode: () => new Blob([]),
        createObjectURL: () => "blob:x",
        revokeObjectURL: () => {},
        setTimeout: (run, ms) => setTimeout(run, ms),
        clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
      },
      createVideo: () => {
        const v = new FakeMedia();
        this.videos.push(v);
        return v;
      },
      createAudio: () => {
        const a = new FakeMedia();
        this.audios.push(a);
        return a;
      },
      fileUrl: (dir, file) => `asset://${dir}/${file}`,
      // No dialog is answered unless a test sets one up.
      openDialog: async () => null,
      importMedia: async () => Promise.reject(new Error("no import in this test")),
      saveDialog: async () => null,
      writeTextFile: async () => Promise.reject(new Error("no file in this test")),
      readTextAbs: async () => Promise.reject(new Error("no file in this test")),
      setTimeout: (run, ms) => setTimeout(run, ms),
      clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
      now: () => 1_000_000,
      log: (message) => void this.logs.push(message),
    };
  }
}

export function fakeLayer(kind: AudioKind): AudioLayer {
  return testLayer({ duration: 10 } as AudioBuffer, { kind, label: kind, url: `asset://${kind}.wav` });
}
