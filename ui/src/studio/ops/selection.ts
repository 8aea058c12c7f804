// The selection and the edit modes: which block the inspector shows and which area, target or
// pose the preview is editing.
import { editTimeline } from "./derived";
import { unchanged, type OpAction, type OpResult } from "./result";
import type { BlockKind, EditorState, InspectorTab } from "./state";

/** The lists that hold blocks, in the order a bare id is looked up. */
export const blockLists = [
  ["zoom", "zooms"],
  ["blur", "blurs"],
  ["cam", "cams"],
  ["wcam", "webcamSegs"],
  ["pop", "pops"],
  ["fx", "fx"],
  ["text", "texts"],
  ["insert", "inserts"],
] as const satisfies readonly (readonly [BlockKind, keyof EditorState])[];

export type BlockListKey = (typeof blockLists)[number][1];

export function listOf(kind: BlockKind): BlockListKey {
  return blockLists.find(([k]) => k === kind)![1];
}

export const blockTabs: Readonly<Record<BlockKind, InspectorTab>> = {
  zoom: "zoom",
  blur: "effects",
  cam: "effects",
  wcam: "camera",
  pop: "effects",
  fx: "effects",
  text: "text",
  insert: "inserts",
};

export function hasBlock(state: EditorState, kind: BlockKind, id: string): boolean {
  return (state[listOf(kind)] as readonly { id: string }[]).some((e) => e.id === id);
}

/**
 * The block of that kind and id becomes the selected one: an area or target edit of another element
 * ends, so does the pose edit, and the Effects tab folds up for a new id.
 */
export function withSelected(state: EditorState, kind: BlockKind, id: string): EditorState {
  const fxSections = state.selected?.id === id ? state.fxSections : {};
  const own = (edit: string | null) => (edit === id ? id : null);
  return {
    ...state,
    selected: { kind, id },
    fxSections,
    editBlur: own(state.editBlur),
    editZoom: state.editZoom?.id === id ? state.editZoom : null,
    editPop: own(state.editPop),
    editFx: own(state.editFx),
    editPose: null,
  };
}

/** No block is selected any more. */
export function deselect(state: EditorState): EditorState {
  return state.selected ? { ...state, selected: null, fxSections: {} } : state;
}

export function clearModes(state: EditorState): EditorState {
  return { ...state, editBlur: null, editZoom: null, editPop: null, editFx: null, editPose: null };
}

/** Escape: every edit mode and crop mode end; the selection stays. */
export function escapeModes(state: EditorState): EditorState {
  return { ...clearModes(state), cropMode: false };
}

/** Selecting a block by id from the timeline or a panel; null clears the selection and the modes. */
export function selectBlock(state: EditorState, id: string | null): OpResult {
  if (id === null) {
    return { state: deselect(clearModes(state)), actions: [] };
  }
  const row = blockLists.find(([kind]) => hasBlock(state, kind, id));
  if (!row) return unchanged(state);
  const kind = row[0];
  const next: EditorState = { ...withSelected(state, kind, id), tab: blockTabs[kind] };
  const actions: OpAction[] = [];
  if (kind === "insert") {
    const section = state.inserts.find((s) => s.id === id)!;
    if (section.mode === "overlay") {
      // A seek out of a playing preview would play on; the preview ends first, paused.
      if (state.sectionPreview) actions.push({ kind: "endSectionPreview", resume: false });
      actions.push({ kind: "seek", t: section.at + Math.min(0.5, 0.3 * section.duration) });
    } else if (!state.sectionPreview) {
      const span = editTimeline(state).insertSpan(id);
      const length = span ? span.end - span.start : section.duration;
      actions.push({ kind: "startSectionPreview", id, local: Math.min(0.6, 0.4 * length), playing: false });
    }
  }
  return { state: next, actions };
}

/**
 * Drops a selection and edit modes whose element is gone (a removal, an undo step). An edit mode
 * lasts only as long as its element.
 */
export function pruneSelection(state: EditorState): EditorState {
  let next = state;
  if (next.selected && !hasBlock(next, next.selected.kind, next.selected.id)) {
    next = { ...clearModes(next), selected: null, fxSections: {} };
  }
  if (next.selectedClip !== null && !next.clips.some((c) => c.id === next.selectedClip)) next = { ...next, selectedClip: null };
  const gone = (kind: BlockKind, id: string | null) => id !== null && !hasBlock(next, kind, id);
  if (gone("blur", next.editBlur)) next = { ...next, editBlur: null };
  if (gone("zoom", next.editZoom?.id ?? null)) next = { ...next, editZoom: null };
  if (gone("pop", next.editPop)) next = { ...next, editPop: null };
  if (gone("fx", next.editFx)) next = { ...next, editFx: null };
  if (next.editPose !== null && next.selected?.kind !== "cam") next = { ...next, editPose: null };
  return next;
}
