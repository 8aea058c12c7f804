// One user-perceived character each: a skin-toned thumb, a flag or a joined family stays whole,
// where code points would split it into pieces that draw as boxes.
const segmenter = new Intl.Segmenter(undefined, { granularity: "grapheme" });

export function graphemes(text: string): string[] {
  const out: string[] = [];
  for (const { segment } of segmenter.segment(text)) out.push(segment);
  return out;
}
