export { TextPanel, type TextPanelProps, type TextPatch } from "./TextPanel";
export { LookGlyph, lookGlyph, lookGlyphs } from "./LookGlyph";
