// Style presets: the project's look written to a file of the user's choice, and read back.
import { readTextAbs, writeTextFile } from "../../bridge/commands";
import { saveFileDialog, type OpenDialogOptions, type SaveDialogOptions } from "../../bridge/dialogs";
import { parseStylePreset, stylePresetFileName, stylePresetText } from "../../model/stylePreset";
import { consoleLog, openDialog, type StateUpdate } from "./imports";
import type { EditorState } from "./state";

const presetFilter = { name: "Pelko style preset", extensions: ["json"] };

export interface PresetDeps {
  saveDialog: (options: SaveDialogOptions) => Promise<string | null>;
  openDialog: (options: OpenDialogOptions) => Promise<string | string[] | null>;
  /** Writes a whole text file through the export sink. */
  writeTextFile: (path: string, text: string) => Promise<void>;
  readTextAbs: (path: string) => Promise<string>;
  apply: (update: StateUpdate) => void;
  log: (message: string, error?: unknown) => void;
}

export function programPresetDeps(apply: PresetDeps["apply"]): PresetDeps {
  return { saveDialog: saveFileDialog, openDialog, writeTextFile, readTextAbs, apply, log: consoleLog };
}

export async function exportStylePreset(
  state: Pick<EditorState, "style" | "aspectKey" | "customAR">,
  deps: Pick<PresetDeps, "saveDialog" | "writeTextFile" | "log">,
): Promise<void> {
  // The look is taken when the user asks, before the dialog opens.
  const text = stylePresetText(state);
  try {
    const path = await deps.saveDialog({
      title: "Export style preset",
      defaultPath: stylePresetFileName,
      filters: [presetFilter],
    });
    if (path === null) return;
    await deps.writeTextFile(path, text);
  } catch (error) {
    deps.log("preset export failed", error);
  }
}

export async function importStylePreset(deps: Pick<PresetDeps, "openDialog" | "readTextAbs" | "apply" | "log">): Promise<void> {
  try {
    const path = await deps.openDialog({ title: "Import style preset", filters: [presetFilter], multiple: false });
    if (typeof path !== "string") return;
    const preset = parseStylePreset(await deps.readTextAbs(path));
    if (!preset) {
      deps.log("preset import failed", "not a style preset: " + path);
      return;
    }
    deps.apply((s) => ({ ...s, style: preset.style, aspectKey: preset.aspectKey, customAR: preset.customAR }));
  } catch (error) {
    deps.log("preset import failed", error);
  }
}
