// The effects panel: a section per effect kind and the editor of the selected effect.
export { EffectsList, type EffectsListProps } from "./EffectsList";
export { EffectEditor, regionButtonLabel, type EffectEditorProps } from "./EffectEditor";
export { effectControls, effectSwatches, anchorOptions, shapeOptions, kindsWithoutEase } from "./effectControls";
export { stickerSourceOf } from "./StickerSource";
export type { EffectPatch } from "./controlTypes";
