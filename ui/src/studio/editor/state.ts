// The editor's state as one value, and the changes made to it as pure functions that hand back
// a new value (or the same one when nothing changes).
import type { AudioLayer } from "../../media/audio";
import type { BlurRegion } from "../../model/elements/blur";
import type { Camera3DBlock } from "../../model/elements/camera3d";
import type { Clip } from "../../model/elements/clip";
import type { Effect } from "../../model/elements/effect";
import type { PopOut } from "../../model/elements/popOut";
import type { Section } from "../../model/elements/section";
import type { TextOverlay } from "../../model/elements/textOverlay";
import type { WebcamSegment } from "../../model/elements/webcamSegment";
import type { ZoomBlock } from "../../model/elements/zoom";
import { emptyHistory, type UndoHistory } from "../../model/history";
import {
  defaultAspectKey,
  defaultCustomAspect,
  type CustomAspect,
  type Project,
  type ProjectAudio,
  type ProjectCrop,
} from "../../model/project";
import { defaultStyle, type ProjectStyle } from "../../model/style";
import { defaultWebcamStyle } from "../../model/webcamStyle";
import type { PointerTrack } from "../../render/types";
import type { WebcamTake } from "../preview/types";

export type BlockKind = "zoom" | "blur" | "cam" | "wcam" | "pop" | "fx" | "text" | "insert";
export type SaveStatus = "idle" | "saving" | "saved";

export interface SelectedBlock {
  kind: BlockKind;
  id: string;
}

/** The nine element lists of a project, each replaced whole on change. */
export interface ElementLists {
  zooms: ZoomBlock[];
  blurs: BlurRegion[];
  cams: Camera3DBlock[];
  webcamSegs: WebcamSegment[];
  pops: PopOut[];
  fx: Effect[];
  texts: TextOverlay[];
  inserts: Section[];
  clips: Clip[];
}
export type ListKey = keyof ElementLists;

export interface EditorState extends ElementLists {
  style: ProjectStyle;
  aspectKey: string;
  customAR: CustomAspect;
  crop: ProjectCrop | null;
  layers: AudioLayer[];
  /** A loaded project's audio settings; those of kinds with a layer are applied to it. */
  pendingAudio: ProjectAudio;
  /** Source seconds. */
  duration: number;
  ready: boolean;
  track: PointerTrack | null;
  webcamTake: WebcamTake | null;
  /** The first webcam segment is considered once per editor. */
  webcamSegChecked: boolean;

  selected: SelectedBlock | null;
  selectedClip: string | null;
  cropMode: boolean;
  cropRect: ProjectCrop | null;
  editBlur: string | null;
  editZoom: { id: string; point: number } | null;
  editPop: string | null;
  editFx: string | null;
  editPose: "from" | "to" | null;

  tab: string;
  zoomSections: Record<string, boolean>;
  fxSections: Record<string, boolean>;

  projectLoaded: boolean;
  /** Why the project file could not be read; nothing is written while it is set. */
  projectUnreadable: string | null;
  saveStatus: SaveStatus;
  history: UndoHistory;
  /** Bumped by each picture that loads, so frames and the cursor panel redraw. */
  imageTick: number;
  exportOpen: boolean;
  exporting: boolean;
}

export function initialEditorState(meta: { durationMs: number }): EditorState {
  const style = defaultStyle();
  return {
    zooms: [],
    blurs: [],
    cams: [],
    webcamSegs: [],
    pops: [],
    fx: [],
    texts: [],
    inserts: [],
    clips: [],
    style: { ...style, webcam: defaultWebcamStyle() },
    aspectKey: defaultAspectKey,
    customAR: defaultCustomAspect(),
    crop: null,
    layers: [],
    pendingAudio: {},
    duration: meta.durationMs / 1000,
    ready: false,
    track: null,
    webcamTake: null,
    webcamSegChecked: false,
    selected: null,
    selectedClip: null,
    cropMode: false,
    cropRect: null,
    editBlur: null,
    editZoom: null,
    editPop: null,
    editFx: null,
    editPose: null,
    tab: "video",
    zoomSections: { zooms: true },
    fxSections: {},
    projectLoaded: false,
    projectUnreadable: null,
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
    crop: p.crop,
    pendingAudio: p.audio,
    layers: withPendingAudio(state.layers, p.audio),
  };
}

export function layersLoaded(state: EditorState, layers: readonly AudioLayer[]): EditorState {
  return { ...state, layers: withPendingAudio(layers, state.pendingAudio) };
}

const EDIT_MODES_OFF = {
  editBlur: null,
  editZoom: null,
  editPop: null,
  editFx: null,
  editPose: null,
} as const satisfies Partial<EditorState>;

export function clearEditModes(state: EditorState): EditorState {
  if (!state.editBlur && !state.editZoom && !state.editPop && !state.editFx && !state.editPose) return state;
  return { ...state, ...EDIT_MODES_OFF };
}

const BLOCK_LISTS: readonly [ListKey, BlockKind, string][] = [
  ["zooms", "zoom", "zoom"],
  ["blurs", "blur", "effects"],
  ["cams", "cam", "effects"],
  ["webcamSegs", "wcam", "camera"],
  ["pops", "pop", "effects"],
  ["fx", "fx", "effects"],
  ["texts", "text", "text"],
  ["inserts", "insert", "inserts"],
];

/** Where an id lives, searched in the editor's list order. */
export function findBlock(state: ElementLists, id: string): { kind: BlockKind; tab: string } | null {
  for (const [list, kind, tab] of BLOCK_LISTS) {
    if ((state[list] as readonly { id: string }[]).some((e) => e.id === id)) return { kind, tab };
  }
  return null;
}

/** What selecting a section asks of playback. */
export type SectionSeek = { kind: "overlay"; t: number } | { kind: "between"; id: string; local: number } | null;

/**
 * Selects the block with `id`, or clears the selection and the edit modes for null. An overlay
 * section is sought into; a between section starts its preview unless one runs (`outLength` is
 * its length in the edit, `previewing` whether a section preview runs).
 */
export function selectBlock(
  state: EditorState,
  id: string | null,
  outLength: (sectionId: string) => number,
  previewing: boolean,
): { state: EditorState; seek: SectionSeek } {
  if (id === null) return { state: { ...state, selected: null, ...EDIT_MODES_OFF }, seek: null };
  const found = findBlock(state, id);
  if (!found) return { state, seek: null };
  let seek: SectionSeek = null;
  if (found.kind === "insert") {
    const s = state.inserts.find((e) => e.id === id)!;
    if (s.mode === "overlay") seek = { kind: "overlay", t: s.at + Math.min(0.5, 0.3 * s.duration) };
    else if (!previewing) seek = { kind: "between", id, local: Math.min(0.6, 0.4 * outLength(id)) };
  }
  const next: EditorState = {
    ...state,
    selected: { kind: found.kind, id },
    tab: found.tab,
    fxSections: state.selected?.id === id ? state.fxSections : {},
    editBlur: state.editBlur === id ? state.editBlur : null,
    editZoom: state.editZoom?.id === id ? state.editZoom : null,
    editPop: state.editPop === id ? state.editPop : null,
    editFx: state.editFx === id ? state.editFx : null,
    editPose: null,
  };
  return { state: next, seek };
}

/** Drops a selection whose element is gone from its list. */
export function pruneSelection(state: EditorState): EditorState {
  let next = state;
  if (next.selected && !findBlock(next, next.selected.id)) {
    next = { ...next, selected: null, fxSections: {}, ...EDIT_MODES_OFF };
  }
  if (next.selectedClip && !next.clips.some((c) => c.id === next.selectedClip)) next = { ...next, selectedClip: null };
  return next;
}

/** Replaces the fields of the element with `id` in one list. */
export function patchElement<K extends ListKey>(
  state: EditorState,
  list: K,
  id: string,
  patch: Partial<ElementLists[K][number]>,
): EditorState {
  const items = state[list] as readonly { id: string }[];
  const i = items.findIndex((e) => e.id === id);
  if (i < 0) return state;
  const copy = items.slice();
  copy[i] = { ...items[i], ...patch };
  return { ...state, [list]: copy };
}

export function patchLayer(state: EditorState, kind: AudioLayer["kind"], patch: Partial<AudioLayer>): EditorState {
  if (!state.layers.some((l) => l.kind === kind)) return state;
  return { ...state, layers: state.layers.map((l) => (l.kind === kind ? { ...l, ...patch } : l)) };
}
