import { emit, listen, once, type UnlistenFn } from "../framework/events";
import type { RecordingMeta, Region } from "./types";

// The three events by which the page's windows talk to one another. Each goes to every window;
// a listener stays until its returned function is called.

export const RECORDED_EVENT = "pelko://recorded";
export const PAUSED_EVENT = "pelko://paused";
export const REGION_EVENT = "pelko://region";

// A recording has stopped and its files are written: the launcher tells the main window.
export const emitRecorded = (meta: RecordingMeta) => emit(RECORDED_EVENT, meta);
export const onRecorded = (handler: (meta: RecordingMeta) => void): Promise<UnlistenFn> =>
  listen<RecordingMeta>(RECORDED_EVENT, (event) => handler(event.payload));

// The recording's paused state after a pause, a resume, a stop or a start over.
export const emitPaused = (paused: boolean) => emit(PAUSED_EVENT, paused);
export const onPaused = (handler: (paused: boolean) => void): Promise<UnlistenFn> =>
  listen<boolean>(PAUSED_EVENT, (event) => handler(event.payload));

// The picker's rectangle when a drag ends, or null on Escape; the launcher hears only the first.
export const emitRegion = (region: Region | null) => emit(REGION_EVENT, region);
export const onceRegion = (handler: (region: Region | null) => void): Promise<UnlistenFn> =>
  once<Region | null>(REGION_EVENT, (event) => handler(event.payload));
