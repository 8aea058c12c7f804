// The values the program's commands take and answer, as the native side writes them.

/** A rectangle in physical pixels. */
export interface MonRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type CaptureKind = "monitor" | "window" | "region";

/** What the launcher asks `start_recording` for. */
export interface RecordOptions {
  mode: CaptureKind;
  monitorIndex?: number | null;
  windowHwnd?: number | null;
  /** Relative to the chosen monitor's top-left corner. */
  region?: MonRect | null;
  fps: number;
  mic: boolean;
  /** A name from `listAudioInputs`; null for the default input. */
  micDevice?: string | null;
  systemAudio: boolean;
  keystrokes?: boolean;
}

export interface MonitorEntry {
  /** 1-based, as `monitorIndex` counts. */
  index: number;
  name: string;
  width: number;
  height: number;
  x: number;
  y: number;
  workX: number;
  workY: number;
  workWidth: number;
  workHeight: number;
  isPrimary: boolean;
}

export interface WindowEntry {
  hwnd: number;
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface AudioTrack {
  file: string;
  offsetMs: number;
}

export interface RecordingMeta {
  id: string;
  videoFile: string;
  width: number;
  height: number;
  fps: number;
  monitor: MonRect;
  captureKind: CaptureKind;
  crop: MonRect | null;
  mic: AudioTrack | null;
  systemAudio: AudioTrack | null;
  /** [startMs, endMs] since the start instant. */
  pauses: [number, number][];
  startedAtMs: number;
  durationMs: number;
  firstFrameOffsetMs: number;
}

export interface RecordingEntry extends RecordingMeta {
  sizeBytes: number;
  name?: string;
}

/** [t, x, y, buttons]: milliseconds, virtual-screen pixels, bits 1 left, 2 right, 4 middle. */
export type MouseSample = [number, number, number, number];

export interface ClickEvent {
  t: number;
  x: number;
  y: number;
  /** 0 left, 1 right, 2 middle. */
  button: number;
}

export interface KeyEvent {
  t: number;
  /** Bits 1 Ctrl, 2 Alt, 4 Shift, 8 Win. */
  mods: number;
  key: string;
}

export interface MouseTrack {
  samples: MouseSample[];
  clicks: ClickEvent[];
  keys: KeyEvent[];
}

/** The picker's rectangle: physical pixels relative to the picker window, which covers one monitor. */
export type Region = MonRect;
