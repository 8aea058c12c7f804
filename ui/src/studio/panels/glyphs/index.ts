// Line glyphs of the effect kinds and the pointer effects.
export { CursorEffectGlyph, cursorEffectGlyphs, type CursorEffectGlyphProps } from "./cursorEffectGlyphs";
