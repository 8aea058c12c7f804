// Cutting clips and setting their speed; the list work is the edit list's.
import { clampSpeed } from "../../model/elements/clip";
import { splitClipAt } from "../../model/clips";
import { unchanged, type OpResult, type OpsEnv } from "./result";
import { pruneSelection } from "./selection";
import type { EditorState } from "./state";

/** Splits the clip under the playhead, unless the playhead is within 0.2 s of one of its ends. */
export function cutAtPlayhead(state: EditorState, env: OpsEnv): OpResult {
  const clips = splitClipAt(state.clips, state.time, env.newClipId);
  if (clips.length === state.clips.length) return unchanged(state);
  // The cut clip is gone (two new ones stand in its place), and with it its selection.
  return { state: pruneSelection({ ...state, clips }), actions: [] };
}

/** The clip menu's speed; the selected clip when no id is given. */
export function setClipSpeed(state: EditorState, speed: number, clipId: string | null = state.selectedClip): OpResult {
  if (clipId === null || !state.clips.some((c) => c.id === clipId)) return unchanged(state);
  const value = clampSpeed(speed);
  return { state: { ...state, clips: state.clips.map((c) => (c.id === clipId ? { ...c, speed: value } : c)) }, actions: [] };
}
