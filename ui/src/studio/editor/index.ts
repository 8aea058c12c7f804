export { StudioEditor, type EditorSlotProps, type EditorSlots, type InspectorTab, type StudioEditorProps } from "./StudioEditor";
export { aspectPresets, aspectRatio, type AspectPreset } from "./aspect";
export { createEditorSession, type Clock, type EditOp, type EditorSession, type Store } from "./session";
export { programEditorDeps, type EditorDeps } from "./deps";
export type { Derived } from "./derive";
export type { BlockKind, EditorState, SelectedBlock } from "./state";
