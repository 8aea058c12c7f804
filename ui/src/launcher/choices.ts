import type { CaptureKind, MonRect, MonitorEntry, RecordOptions, Region, WindowEntry } from "../bridge/types";

// What the launcher decides from its lists and the user's choices: which monitor and window
// stay chosen, what gets recorded and framed, where the pill goes, what start_recording gets.

export const IDLE_WIDTH = 448;
export const IDLE_HEIGHT = 560;
export const PILL_WIDTH = 372;
export const PILL_HEIGHT = 60;
export const PILL_BOTTOM_GAP = 14;
export const THUMB_WIDTH = 360;
export const MAX_WINDOW_THUMBS = 24;
export const WEBCAM_CHUNK_BYTES = 4 * 1024 * 1024;
export const WEBCAM_BITS_PER_SECOND = 4_000_000;
export const RESTART_PAUSE_MS = 250;
export const COUNTDOWN_WAIT_MS = 3150;
export const DEVICE_NAME_CHARS = 44;

/** Just the rectangle of a monitor, a window or a picker's region. */
export const rectOf = (r: MonRect): MonRect => ({ x: r.x, y: r.y, width: r.width, height: r.height });

/** The chosen index while a monitor with it is listed, else the primary's, else the first's. */
export function keptMonitorIndex(monitors: readonly MonitorEntry[], chosen: number): number {
  if (monitors.some((m) => m.index === chosen)) return chosen;
  return (monitors.find((m) => m.isPrimary) ?? monitors[0])?.index ?? chosen;
}

/** The chosen handle while still listed, else the first window, else none. */
export function keptWindow(windows: readonly WindowEntry[], chosen: number | null): number | null {
  if (chosen !== null && windows.some((w) => w.hwnd === chosen)) return chosen;
  return windows[0]?.hwnd ?? null;
}

const primaryOrFirst = (monitors: readonly MonitorEntry[]) => monitors.find((m) => m.isPrimary) ?? monitors[0] ?? null;

/** The monitor a recording starts from: the chosen one unless in window mode. */
export function recordingMonitor(mode: CaptureKind, monitors: readonly MonitorEntry[], chosen: number): MonitorEntry | null {
  const picked = mode === "window" ? undefined : monitors.find((m) => m.index === chosen);
  return picked ?? primaryOrFirst(monitors);
}

export interface RecordedArea {
  rect: MonRect;
  /** Set when the border follows a window. */
  hwnd: number | null;
}

/** The screen rectangle that gets recorded and framed; none for a window that is gone. */
export function recordedArea(
  mode: CaptureKind,
  monitor: MonitorEntry | null,
  windows: readonly WindowEntry[],
  chosenWindow: number | null,
  region: Region | null,
): RecordedArea | null {
  if (mode === "window") {
    const w = windows.find((entry) => entry.hwnd === chosenWindow);
    return w ? { rect: rectOf(w), hwnd: w.hwnd } : null;
  }
  if (!monitor) return null;
  if (mode === "region" && region) {
    const rect = { x: monitor.x + region.x, y: monitor.y + region.y, width: region.width, height: region.height };
    return { rect, hwnd: null };
  }
  return { rect: rectOf(monitor), hwnd: null };
}

// The monitor under the recorded rectangle's centre, in both axes: with screens stacked one
// above the other a test of the horizontal span alone would pick the upper one for both.
export function pillMonitor(
  monitors: readonly MonitorEntry[],
  rect: MonRect | null,
  fallback: MonitorEntry | null,
): MonitorEntry | null {
  if (!rect) return fallback;
  const cx = rect.x + rect.width / 2;
  const cy = rect.y + rect.height / 2;
  const holds = (m: MonitorEntry) => m.x <= cx && cx < m.x + m.width && m.y <= cy && cy < m.y + m.height;
  return monitors.find(holds) ?? fallback;
}

/** The pill's place in physical pixels: centred, 14 logical pixels above the work area's bottom. */
export function pillPlacement(monitor: MonitorEntry, scale: number): MonRect {
  const width = Math.round(PILL_WIDTH * scale);
  const height = Math.round(PILL_HEIGHT * scale);
  const area =
    monitor.workWidth > 0
      ? { x: monitor.workX, y: monitor.workY, width: monitor.workWidth, height: monitor.workHeight }
      : rectOf(monitor);
  return {
    x: area.x + Math.round((area.width - width) / 2),
    y: area.y + area.height - height - Math.round(PILL_BOTTOM_GAP * scale),
    width,
    height,
  };
}

/** A picker rectangle worth keeping: both sides above 8 pixels. */
export function usableRegion(region: Region | null): region is Region {
  return !!region && region.width > 8 && region.height > 8;
}

export interface RecordChoices {
  mode: CaptureKind;
  chosenMonitor: number;
  chosenWindow: number | null;
  region: Region | null;
  fps: number;
  mic: boolean;
  /** Empty for the default input. */
  micDevice: string;
  systemAudio: boolean;
  keystrokes: boolean;
}

/** What start_recording gets; the fields that belong to another mode are left out. */
export function recordOptions(c: RecordChoices): RecordOptions {
  const options: RecordOptions = {
    mode: c.mode,
    fps: c.fps,
    mic: c.mic,
    micDevice: c.mic && c.micDevice !== "" ? c.micDevice : null,
    systemAudio: c.systemAudio,
    keystrokes: c.keystrokes,
  };
  if (c.mode !== "window") options.monitorIndex = c.chosenMonitor;
  if (c.mode === "window") options.windowHwnd = c.chosenWindow;
  if (c.mode === "region") options.region = c.region;
  return options;
}

/** A device name as the menu shows it. Counted in characters, so no pair of UTF-16 halves splits. */
export function shortDeviceName(name: string): string {
  const chars = Array.from(name);
  return chars.length > DEVICE_NAME_CHARS ? chars.slice(0, DEVICE_NAME_CHARS).join("") + "…" : name;
}

export function cameraLabel(camera: { label: string }, position: number): string {
  return camera.label || `Camera ${position + 1}`;
}

/** The [start, end) byte ranges of a file sent in pieces of `piece` bytes, the last one shorter. */
export function pieceRanges(size: number, piece: number): [number, number][] {
  const ranges: [number, number][] = [];
  for (let start = 0; start < size; start += piece) ranges.push([start, Math.min(size, start + piece)]);
  return ranges;
}
