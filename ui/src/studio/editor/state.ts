// The editor's state: the edit operations' state without the playhead (the session's clock holds
// it, as it changes every frame), and what the editor alone keeps: loading, saving and history.
import type { RecordingMeta } from "../../bridge/types";
import type { AudioLayer } from "../../media/audio";
import type { UndoHistory } from "../../model/history";
import { emptyHistory } from "../../model/history";
import type { Project, ProjectAudio } from "../../model/project";
import { contentSizeOf, fitCrop, initialEditorState as initialOpsState, type EditorState as OpsState } from "../ops";

export type { BlockKind, SelectedBlock } from "../ops";
export type SaveStatus = "idle" | "saving" | "saved";

/** Fields the operations read that the clock holds; the session adds them when an operation runs. */
export type PlayheadFields = "time" | "sectionPreview";

export interface EditorState extends Omit<OpsState, PlayheadFields> {
  /** A loaded project's audio settings; those of kinds with a layer are applied to it. */
  pendingAudio: ProjectAudio;
  /** The video's metadata has loaded. */
  ready: boolean;
  /** The first webcam segment is considered once per editor. */
  webcamSegChecked: boolean;
  projectLoaded: boolean;
  /** Why the project file could not be read; nothing is written while it is set. */
  projectUnreadable: string | null;
  /** The name an unreadable project file's text was kept under; saving goes on. */
  projectKeptAs: string | null;
  saveStatus: SaveStatus;
  history: UndoHistory;
  /** Bumped by each picture that loads, so frames and the cursor panel redraw. */
  imageTick: number;
  exportOpen: boolean;
  exporting: boolean;
}

export function initialEditorState(meta: RecordingMeta): EditorState {
  const { time: _time, sectionPreview: _preview, ...ops } = initialOpsState(meta);
  return {
    ...ops,
    pendingAudio: {},
    ready: false,
    webcamSegChecked: false,
    projectLoaded: false,
    projectUnreadable: null,
    projectKeptAs: null,
    saveStatus: "idle",
    history: emptyHistory(),
    imageTick: 0,
    exportOpen: false,
    exporting: false,
  };
}

/** Each layer whose kind has pending settings takes them; the rest stay as they are. */
export function withPendingAudio(layers: readonly AudioLayer[], pending: ProjectAudio): AudioLayer[] {
  return layers.map((layer) => {
    const s = pending[layer.kind];
    if (!s) return layer;
    return { ...layer, enabled: Boolean(s.enabled), volume: s.volume, gate: s.gate, normalize: s.normalize };
  });
}

/** A project read from the file or an undo step. Clips are kept when the project has none. */
export function applyProject(state: EditorState, p: Project): EditorState {
  return {
    ...state,
    zooms: p.zooms,
    blurs: p.blurs,
    cams: p.cams,
    webcamSegs: p.webcamSegs,
    pops: p.pops,
    fx: p.fx,
    texts: p.texts,
    inserts: p.inserts,
    clips: p.clips.length > 0 ? p.clips : state.clips,
    style: p.style,
    aspectKey: p.aspectKey,
    customAR: p.customAR,
    // A hand-edited or older file may hold a crop past the content or of odd size.
    crop: p.crop ? fitCrop(p.crop, contentSizeOf(state)) : null,
    pendingAudio: p.audio,
    layers: withPendingAudio(state.layers, p.audio),
  };
}

export function layersLoaded(state: EditorState, layers: readonly AudioLayer[]): EditorState {
  return { ...state, layers: withPendingAudio(layers, state.pendingAudio) };
}
