// Style preset files: the look of a project without its elements, shared between recordings.
import { isRecord } from "./guards";
import { normalizeAspectKey, normalizeCustomAspect, type CustomAspect, type Project } from "./project";
import { normalizeStyle, type ProjectStyle } from "./style";

export const stylePresetKind = "pelko-style";
export const stylePresetFileName = "pelko-style.json";

const acceptedKinds: readonly unknown[] = [stylePresetKind, "quillmar-style"];

export interface StylePreset {
  version: 1;
  kind: typeof stylePresetKind;
  style: ProjectStyle;
  aspectKey: string;
  customAR: CustomAspect;
}

export function parseStylePreset(text: string): StylePreset | null {
  let doc: unknown;
  try {
    doc = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(doc) || !acceptedKinds.includes(doc.kind)) return null;
  return {
    version: 1,
    kind: stylePresetKind,
    style: normalizeStyle(doc.style),
    aspectKey: normalizeAspectKey(doc.aspectKey),
    customAR: normalizeCustomAspect(doc.customAR),
  };
}

/** The preset file's text for a project's look, indented by two spaces. */
export function stylePresetText(project: Pick<Project, "style" | "aspectKey" | "customAR">): string {
  const preset: StylePreset = {
    version: 1,
    kind: stylePresetKind,
    style: project.style,
    aspectKey: project.aspectKey,
    customAR: project.customAR,
  };
  return JSON.stringify(preset, null, 2);
}
