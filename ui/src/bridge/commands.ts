import { invoke, invokeRaw } from "../framework/ipc";
import type { MonRect, MonitorEntry, MouseTrack, RecordOptions, RecordingEntry, RecordingMeta, WindowEntry } from "./types";

// One wrapper per program command. Each resolves with the command's answer and rejects with its
// error text; none retries, times out or caches.

export { isDesktopApp } from "../framework/runtime";

const nothing = (): void => undefined;

// Commands that answer nothing the page uses.
async function act(command: string, args: Record<string, unknown> = {}): Promise<void> {
  await invoke(command, args);
}

// Capture sources.
export const listMonitors = () => invoke<MonitorEntry[]>("list_monitors");
export const listWindows = () => invoke<WindowEntry[]>("list_windows");
export const listAudioInputs = () => invoke<string[]>("list_audio_inputs");
export const windowRect = (hwnd: number) => invoke<MonRect>("window_rect", { hwnd });

// The recording.
export const startRecording = (options: RecordOptions) => invoke<string>("start_recording", { options });
export const stopRecording = () => invoke<RecordingMeta>("stop_recording");
export const pauseRecording = () => invoke<boolean>("pause_recording");
export const resumeRecording = () => invoke<boolean>("resume_recording");
export const cancelRecording = () => act("cancel_recording");
export const isRecording = () => invoke<boolean>("is_recording");

// Windows.
export const excludeFromCapture = (label: string) => act("exclude_window_from_capture", { label });
export const showStudio = () => act("show_studio");
export const hideLauncher = () => act("hide_launcher");
export const showLauncher = () => act("show_launcher");
export const openUrl = (url: string) => act("open_url", { url });

// Sets the program's icon on the calling window; a page without it still works.
export const brandWindow = (): Promise<void> => invoke("brand_window").then(nothing, nothing);

// The recordings folder and its files.
export const recordingsDir = () => invoke<string>("recordings_dir");
export const listRecordings = () => invoke<RecordingEntry[]>("list_recordings");
export const deleteRecording = (id: string) => act("delete_recording", { id });
export const renameRecording = (id: string, name: string) => act("rename_recording", { id, name });
export const importMedia = (id: string, path: string) => invoke<string>("import_media", { id, path });
export const writeRecordingText = (name: string, content: string) => act("write_recording_text", { name, content });
export const readTextAbs = (path: string) => invoke<string>("read_text_abs", { path });
export const readImageDataUrl = (path: string) => invoke<string>("read_image_data_url", { path });
export const revealInExplorer = (path: string) => act("reveal_in_explorer", { path });

// The text, or null for a missing file and every other failure.
export function readRecordingText(name: string): Promise<string | null> {
  return invoke<unknown>("read_recording_text", { name }).then(
    (text) => (typeof text === "string" ? text : null),
    () => null,
  );
}

// The pointer track arrives as the file's text.
export async function readMouseData(id: string): Promise<MouseTrack> {
  const text = await invoke<string>("read_mouse_data", { id });
  try {
    return JSON.parse(text) as MouseTrack;
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
}

// Thumbnails as PNG data URLs, at most `maxW` pixels wide.
export const windowThumbnail = (hwnd: number, maxW = 320) => invoke<string>("window_thumbnail", { hwnd, maxW });
export function screenThumbnail(rect: MonRect, maxW = 320): Promise<string> {
  return invoke<string>("screen_thumbnail", { x: rect.x, y: rect.y, width: rect.width, height: rect.height, maxW });
}

// The export sink: a file written in chunks between begin and end; nothing is at the path until
// the end, and an abort removes what was written.
export const exportBegin = (path: string) => act("export_begin", { path });
export const exportEnd = () => act("export_end");
export const exportAbort = () => act("export_abort");

// The bytes a chunk sends: the view's own buffer when the view spans all of it, else a copy of
// exactly the viewed bytes (a view into a larger buffer must not send its neighbours).
export function chunkBytes(view: ArrayBufferView): ArrayBuffer {
  const { buffer, byteOffset, byteLength } = view;
  const plain = Object.prototype.toString.call(buffer) === "[object ArrayBuffer]";
  if (plain && byteOffset === 0 && byteLength === buffer.byteLength) return buffer as ArrayBuffer;
  return new Uint8Array(buffer, byteOffset, byteLength).slice().buffer;
}

export async function exportChunk(bytes: ArrayBufferView): Promise<void> {
  await invokeRaw("export_chunk", chunkBytes(bytes));
}

/** The export-sink commands, as a caller may swap them for its own. */
export interface ExportSink {
  exportBegin(path: string): Promise<void>;
  exportChunk(bytes: ArrayBufferView): Promise<void>;
  exportEnd(): Promise<void>;
  exportAbort(): Promise<void>;
}

export const programSink: ExportSink = { exportBegin, exportChunk, exportEnd, exportAbort };

// A whole file through the export sink, its pieces sent in order. After a failed piece (or a
// cancel, which fails the pieces) what was written is removed; the piece's failure is the one to
// report.
export async function exportPieces(
  sink: ExportSink,
  path: string,
  pieces: Iterable<ArrayBufferView> | AsyncIterable<ArrayBufferView>,
): Promise<void> {
  await sink.exportBegin(path);
  try {
    for await (const piece of pieces) await sink.exportChunk(piece);
  } catch (error) {
    await sink.exportAbort().catch(nothing);
    throw error;
  }
  await sink.exportEnd();
}

// The export engine: a headless browser the program starts for one export (the job), whose page
// asks for the job and says how it ended; the studio hears the end as an event.
export const exportEngineStart = (job: unknown) => act("export_engine_start", { job });
export const exportEngineJob = <T>() => invoke<T>("export_engine_job");
export const exportEngineProgress = (progress: number, stage: string) => act("export_engine_progress", { progress, stage });
export const exportEngineFinish = (outcome: { result: unknown } | { error: string }) => act("export_engine_finish", outcome);
export const exportEngineCancel = () => act("export_engine_cancel");

// A whole text file through the export sink, as one chunk of its UTF-8 bytes.
export function writeTextFile(path: string, text: string): Promise<void> {
  return exportPieces(programSink, path, [new TextEncoder().encode(text)]);
}
