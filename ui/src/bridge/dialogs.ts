import { invoke } from "../framework/ipc";

// The framework's file dialogs, shown by the program on behalf of the calling window.

export interface DialogFilter {
  name: string;
  /** Without the dot: "png", "mp4". */
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  /** A folder to start in, a file path or a file name. */
  defaultPath?: string;
  multiple?: boolean;
}

export type SaveDialogOptions = Omit<OpenDialogOptions, "multiple">;

// The options go as they are, frozen so that nothing changes them on the way.
function frozen(options: OpenDialogOptions): Record<string, unknown> {
  return Object.freeze(options) as Record<string, unknown>;
}

// A path, a list of paths when `multiple` is true, or null when the user cancelled.
export function openFileDialog(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function openFileDialog(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
export function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("dialog:open", frozen(options));
}

// The chosen path, or null when the user cancelled.
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("dialog:save", frozen(options));
}
