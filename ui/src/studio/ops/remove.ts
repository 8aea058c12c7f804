// The four ways an element or clip is removed, the delete button, and nudging by frames.
import { removeClip } from "../../model/clips";
import { editorFps } from "./derived";
import { unchanged, type OpAction, type OpResult } from "./result";
import { deselect, hasBlock, listOf, pruneSelection } from "./selection";
import type { BlockKind, EditorState } from "./state";

/** Elements within this of a clip's ends count as inside it. */
const insideSlack = 0.01;

function withoutBlock(state: EditorState, kind: BlockKind, id: string): EditorState {
  const list = listOf(kind);
  return { ...state, [list]: (state[list] as readonly { id: string }[]).filter((e) => e.id !== id) };
}

/** The edit mode that belongs to a removed block's kind. */
function endModeOf(state: EditorState, kind: BlockKind): EditorState {
  switch (kind) {
    case "zoom":
      return { ...state, editZoom: null };
    case "blur":
      return { ...state, editBlur: null };
    case "cam":
      return { ...state, editPose: null };
    case "pop":
      return { ...state, editPop: null };
    case "fx":
      return { ...state, editFx: null };
    default:
      return state;
  }
}

/** A running preview of a removed section ends where it stands. */
function previewEnds(state: EditorState, kind: BlockKind, id: string): OpAction[] {
  return kind === "insert" && state.sectionPreview?.id === id ? [{ kind: "endSectionPreview", resume: false }] : [];
}

/** Delete, Backspace and the delete button: the selected block, else the selected clip with what lies inside it. */
export function deleteSelection(state: EditorState): OpResult {
  const block = state.selected;
  if (block) {
    if (!hasBlock(state, block.kind, block.id)) return { state: pruneSelection(state), actions: [] };
    const next = deselect(endModeOf(withoutBlock(state, block.kind, block.id), block.kind));
    return { state: pruneSelection(next), actions: previewEnds(state, block.kind, block.id) };
  }
  const clip = state.clips.find((c) => c.id === state.selectedClip);
  if (!clip || state.clips.length <= 1) return unchanged(state);
  const inside = (e: { start: number; end: number }) => e.start >= clip.start - insideSlack && e.end <= clip.end + insideSlack;
  const keep = <T extends { start: number; end: number }>(list: T[]) => list.filter((e) => !inside(e));
  const next: EditorState = {
    ...state,
    zooms: keep(state.zooms),
    blurs: keep(state.blurs),
    cams: keep(state.cams),
    pops: keep(state.pops),
    fx: keep(state.fx),
    texts: keep(state.texts),
    clips: removeClip(state.clips, clip.id),
    selectedClip: null,
    editBlur: null,
  };
  return { state: pruneSelection(next), actions: [] };
}

/** The clip menu's "Delete section": the clip alone, its elements stay. */
export function deleteClip(state: EditorState, clipId: string): OpResult {
  if (state.clips.length <= 1 || !state.clips.some((c) => c.id === clipId)) return unchanged(state);
  return { state: pruneSelection({ ...state, clips: removeClip(state.clips, clipId), selectedClip: null }), actions: [] };
}

/** A panel's remove button. */
export function removeElement(state: EditorState, kind: BlockKind, id: string): OpResult {
  if (!hasBlock(state, kind, id)) return unchanged(state);
  const next = pruneSelection(deselect(withoutBlock(state, kind, id)));
  return { state: next, actions: previewEnds(state, kind, id) };
}

export interface DeleteButton {
  disabled: boolean;
  tip: string;
}

/** The toolbar's delete button says what Delete would remove: a selected block goes first. */
export function deleteButton(state: Pick<EditorState, "selected" | "selectedClip">): DeleteButton {
  if (state.selected) return { disabled: false, tip: "Delete block" };
  if (state.selectedClip !== null) return { disabled: false, tip: "Delete section" };
  return { disabled: true, tip: "Select something to delete" };
}

/** Alt with the arrows: the selected block moves by n frames; without one the playhead steps. */
export function nudgeSelected(state: EditorState, frames: number): OpResult {
  const block = state.selected;
  if (!block) return { state, actions: [{ kind: "stepFrames", n: frames }] };
  if (!hasBlock(state, block.kind, block.id)) return unchanged(state);
  const shift = frames / editorFps(state);
  if (block.kind === "insert") {
    const inserts = state.inserts.map((s) => (s.id === block.id ? { ...s, at: Math.max(0, s.at + shift) } : s));
    return { state: { ...state, inserts }, actions: [] };
  }
  const list = listOf(block.kind);
  const moved = (state[list] as readonly { id: string; start: number; end: number }[]).map((e) =>
    e.id === block.id ? { ...e, start: Math.max(0, e.start + shift), end: Math.max(0.05, e.end + shift) } : e,
  );
  return { state: { ...state, [list]: moved }, actions: [] };
}
