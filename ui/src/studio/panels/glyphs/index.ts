// Line glyphs of the effect kinds and the pointer effects.
export { CursorEffectGlyph, cursorEffectGlyphs, type CursorEffectGlyphProps } from "./cursorEffectGlyphs";
export { EffectGlyph, effectGlyphs, type EffectGlyphName, type EffectGlyphProps } from "./effectGlyphs";
