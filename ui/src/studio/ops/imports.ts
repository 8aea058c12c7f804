// Pictures and clips chosen in the open dialog. The copy into the recordings folder takes a while,
// so each result is applied to the state as it is when the copy is done (its element found again
// by id): edits made meanwhile stay.
import { importMedia } from "../../bridge/commands";
import { openFileDialog, type OpenDialogOptions } from "../../bridge/dialogs";
import type { Effect } from "../../model/elements/effect";
import type { Section, SectionMedia } from "../../model/elements/section";
import { patchElement } from "./patch";
import type { EditorState } from "./state";

export type StateUpdate = (state: EditorState) => EditorState;

export interface ImportDeps {
  /** The recording the files are copied for. */
  recordingId: string;
  /** The framework's open dialog: a path, a list of paths, or null when cancelled. */
  openDialog: (options: OpenDialogOptions) => Promise<string | string[] | null>;
  /** Copies a file into the recordings folder; answers the file name it was given there. */
  importMedia: (id: string, path: string) => Promise<string>;
  /** Applies a change to the editor's current state. */
  apply: (update: StateUpdate) => void;
  log: (message: string, error?: unknown) => void;
}

/** The framework's open dialog behind one signature. */
export function openDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  return options.multiple ? openFileDialog({ ...options, multiple: true }) : openFileDialog({ ...options, multiple: false });
}

export const consoleLog = (message: string, error?: unknown) => console.error(message, error);

/** The program's dialog and copy, applying results through the editor's `apply`. */
export function programImportDeps(recordingId: string, apply: ImportDeps["apply"]): ImportDeps {
  return { recordingId, openDialog, importMedia, apply, log: consoleLog };
}

const images = { name: "Images", extensions: ["png", "jpg", "jpeg", "webp", "bmp", "gif"] };
const cursorImages = { name: "Images", extensions: ["png", "webp", "gif", "svg"] };
const video = { name: "Video", extensions: ["mp4", "webm", "mov", "m4v"] };
const pictures = { name: "Pictures", extensions: ["png", "jpg", "jpeg", "webp", "gif", "bmp", "svg"] };
const videoExtensions = ["mp4", "webm", "mov", "m4v"];
const media = { name: "Media", extensions: ["png", "jpg", "jpeg", "webp", "gif", "bmp", ...videoExtensions] };

const extensionOf = (name: string) => {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
};

/** One chosen path; a cancelled dialog or a list (where one file was asked for) gives null. */
async function chooseOne(deps: ImportDeps, title: string, filter: { name: string; extensions: string[] }, failure: string) {
  try {
    const picked = await deps.openDialog({ title, filters: [filter], multiple: false });
    return typeof picked === "string" ? picked : null;
  } catch (error) {
    deps.log(failure, error);
    return null;
  }
}

/** Copies one chosen file; null (logged) when the dialog or the copy fails. */
async function importOne(deps: ImportDeps, title: string, filter: { name: string; extensions: string[] }, failure: string) {
  const path = await chooseOne(deps, title, filter, failure);
  if (path === null) return null;
  try {
    return await deps.importMedia(deps.recordingId, path);
  } catch (error) {
    deps.log(failure, error);
    return null;
  }
}

/** The picture stays where it is; the background names its path. */
export async function importBackgroundPicture(deps: ImportDeps): Promise<void> {
  const path = await chooseOne(deps, "Choose a background image", images, "background import failed");
  if (path === null) return;
  deps.apply((s) => ({ ...s, style: { ...s.style, background: "img:" + path } }));
}

export async function importBackgroundClip(deps: ImportDeps): Promise<void> {
  const file = await importOne(deps, "Choose a video clip for the background", video, "clip import failed");
  if (file === null) return;
  deps.apply((s) => ({
    ...s,
    style: {
      ...s.style,
      background: "vid:" + file,
      // A moving background reads better softened, unless the user already chose how much.
      bgBlur: s.style.bgBlur > 0.01 ? s.style.bgBlur : 0.35,
      bgDim: s.style.bgDim > 0.01 ? s.style.bgDim : 0.3,
    },
  }));
}

export async function importCursorPicture(deps: ImportDeps): Promise<void> {
  const path = await chooseOne(
    deps,
    "Choose a cursor image (PNG with transparency works best)",
    cursorImages,
    "cursor import failed",
  );
  if (path === null) return;
  deps.apply((s) => ({ ...s, style: { ...s.style, cursorImage: path, cursorStyle: "custom" } }));
}

export async function importStickerPicture(deps: ImportDeps, effectId: string): Promise<void> {
  const file = await importOne(deps, "Choose a picture or GIF", pictures, "sticker import failed");
  if (file === null) return;
  const source: Effect["source"] = extensionOf(file) === "gif" ? "gif" : "image";
  deps.apply((s) => patchElement(s, "fx", effectId, { file, source }));
}

/** Several files, copied one after another; each copy is added as it finishes, a failed one is skipped. */
export async function importSectionMedia(deps: ImportDeps, sectionId: string): Promise<void> {
  let picked: string | string[] | null;
  try {
    picked = await deps.openDialog({ title: "Choose images or video clips", filters: [media], multiple: true });
  } catch (error) {
    deps.log("media import failed", error);
    return;
  }
  const paths = picked === null ? [] : Array.isArray(picked) ? picked : [picked];
  for (const path of paths) {
    let file: string;
    try {
      file = await deps.importMedia(deps.recordingId, path);
    } catch (error) {
      deps.log("media import failed", error);
      continue;
    }
    const item: SectionMedia = { file, kind: videoExtensions.includes(extensionOf(file)) ? "video" : "image", caption: "" };
    deps.apply((s) => {
      const section = s.inserts.find((x) => x.id === sectionId);
      return section ? patchElement(s, "inserts", sectionId, { media: [...section.media, item] }) : s;
    });
  }
}

export async function importSectionLogo(deps: ImportDeps, sectionId: string): Promise<void> {
  const file = await importOne(deps, "Choose a logo", pictures, "picture import failed");
  if (file === null) return;
  deps.apply((s) => patchElement(s, "inserts", sectionId, { logo: file }));
}

export async function importSectionBackground(deps: ImportDeps, sectionId: string): Promise<void> {
  const file = await importOne(deps, "Choose a background picture", pictures, "picture import failed");
  if (file === null) return;
  const patch: Partial<Section> = { bgImage: file, bg: "image" };
  deps.apply((s) => patchElement(s, "inserts", sectionId, patch));
}
