// The small sample on each "Add text" tile: a few letters styled after the look (textPanel.css).

interface GlyphRow {
  className: string;
  text: string;
}

const row = (className: string, text: string): GlyphRow => ({ className, text });

export const lookGlyphs: Readonly<Record<string, GlyphRow>> = {
  title: row("pg-title", "Aa"),
  subtitle: row("pg-sub", "Aa"),
  pill: row("pg-pill", "Aa"),
  lower: row("pg-lower", "Aa"),
  marker: row("pg-marker", "Aa"),
  type: row("pg-type", "Aa_"),
  big: row("pg-big", "42"),
  quote: row("pg-quote", "\u201cAa\u201d"),
  glitch: row("pg-glitch", "AA"),
  wave: row("pg-wave", "Aa"),
  outline: row("pg-outline", "AA"),
  caption: row("pg-caption", "Aa"),
  neon: row("pg-neon", "Aa"),
  gradient: row("pg-gradient", "Aa"),
  tag: row("pg-tag", "NEW"),
  handwrite: row("pg-hand", "Aa"),
};

/** The glyph of a look; a look outside the table shows the title's. */
export function lookGlyph(look: string): GlyphRow {
  return Object.hasOwn(lookGlyphs, look) ? lookGlyphs[look] : lookGlyphs.title;
}

export function LookGlyph({ look }: { look: string }) {
  const g = lookGlyph(look);
  return (
    <span className={`pg ${g.className}`} aria-hidden="true">
      {g.text}
    </span>
  );
}
