// The project document the editor saves, and how the project file is read so that a file that
// exists but does not read is never overwritten before its text is kept aside.
import type { AudioLayer } from "../../media/audio";
import { parseProject, projectKind, projectVersion, type Project, type ProjectAudio } from "../../model/project";
import { stableStringify } from "../../model/stableStringify";
import type { EditorState } from "./state";

/**
 * Settings kept for kinds without a layer (still loading, or failed) come first, then each
 * loaded layer's, so a save before the layers arrive keeps what the file had.
 */
export function audioSettingsOf(layers: readonly AudioLayer[], pending: ProjectAudio): ProjectAudio {
  const out: ProjectAudio = {};
  for (const [kind, settings] of Object.entries(pending)) {
    if (settings && !layers.some((l) => l.kind === kind)) out[kind] = settings;
  }
  for (const l of layers) out[l.kind] = { enabled: l.enabled, volume: l.volume, gate: l.gate, normalize: l.normalize };
  return out;
}

export function projectDocument(s: EditorState): Project {
  return {
    version: projectVersion,
    kind: projectKind,
    zooms: s.zooms,
    blurs: s.blurs,
    cams: s.cams,
    webcamSegs: s.webcamSegs,
    pops: s.pops,
    fx: s.fx,
    texts: s.texts,
    inserts: s.inserts,
    clips: s.clips,
    style: s.style,
    aspectKey: s.aspectKey,
    customAR: s.customAR,
    crop: s.crop,
    audio: audioSettingsOf(s.layers, s.pendingAudio),
  };
}

/** The file's text: keys in the document's order, no indentation. */
export const saveText = (doc: Project): string => JSON.stringify(doc);
/** The undo snapshot: independent of key order. */
export const snapshotOf = (doc: Project): string => stableStringify(doc);

/**
 * What the project file held. An unreadable one carries its `text` when it was read but is no
 * project (so it can be kept aside), and none when it could not be read at all.
 */
export type ProjectFile =
  { kind: "missing" } | { kind: "project"; project: Project } | { kind: "unreadable"; reason: string; text?: string };

/** Where the text of a project file that is no project is kept, beside the recording's files. */
export const unreadableProjectSuffix = ".project.unreadable.json";

const MISSING = "(os error 2)";

/** The text of a command's failure (the program rejects with a string) or of any other error. */
export const reasonOf = (error: unknown): string =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

/**
 * Reads the project file through a reader that rejects with the program's error text. Only a
 * missing or empty file counts as no project; anything else must not be overwritten as it is.
 */
export async function readProjectFile(read: (name: string) => Promise<string>, name: string): Promise<ProjectFile> {
  let text: string;
  try {
    text = await read(name);
  } catch (error) {
    const reason = reasonOf(error);
    return reason.trimEnd().endsWith(MISSING) ? { kind: "missing" } : { kind: "unreadable", reason };
  }
  if (typeof text !== "string") return { kind: "unreadable", reason: "the file did not come back as text" };
  if (text.trim() === "") return { kind: "missing" };
  const project = parseProject(text);
  if (project) return { kind: "project", project };
  try {
    JSON.parse(text);
  } catch (error) {
    return { kind: "unreadable", reason: `not JSON: ${reasonOf(error)}`, text };
  }
  return { kind: "unreadable", reason: "neither a project kind nor a project version", text };
}
