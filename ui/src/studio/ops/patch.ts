// Shallow patches by id, of the style and of an audio layer.
import type { AudioKind, AudioLayer } from "../../media/audio";
import type { ProjectStyle } from "../../model/style";
import type { BlockListKey } from "./selection";
import type { EditorState } from "./state";

type ElementOf<K extends BlockListKey> = EditorState[K][number];

/** Merges the fields into the element of that id; another id, or none, leaves the list as it is. */
export function patchElement<K extends BlockListKey>(
  state: EditorState,
  list: K,
  id: string,
  patch: Partial<ElementOf<K>>,
): EditorState {
  const items = state[list] as readonly ElementOf<K>[];
  if (!items.some((e) => e.id === id)) return state;
  return { ...state, [list]: items.map((e) => (e.id === id ? { ...e, ...patch, id } : e)) };
}

export function patchStyle(state: EditorState, patch: Partial<ProjectStyle>): EditorState {
  return { ...state, style: { ...state.style, ...patch } };
}

/** The Sound tab's changes; the buffers stay as they are (the clean-up replaces them). */
export function patchAudioLayer(
  state: EditorState,
  kind: AudioKind,
  patch: Partial<Pick<AudioLayer, "enabled" | "volume" | "gate" | "normalize">>,
): EditorState {
  if (!state.layers.some((l) => l.kind === kind)) return state;
  return { ...state, layers: state.layers.map((l) => (l.kind === kind ? { ...l, ...patch } : l)) };
}
