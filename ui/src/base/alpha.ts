// "#rrggbb" plus an opacity as rgba() text. Only that exact form takes the alpha: named
// colours, rgba() texts and three-digit hex come back unchanged.

const HEX6 = /^#([0-9a-f]{6})$/i;

function rgbaOf(colour: string, alphaText: (a: number) => string, alpha: number): string {
  const m = HEX6.exec(colour);
  if (!m) return colour;
  const n = parseInt(m[1], 16);
  return `rgba(${(n >> 16) & 255},${(n >> 8) & 255},${n & 255},${alphaText(alpha)})`;
}

/** The drawing form: the alpha is written as given, in its shortest text. */
export function withAlpha(colour: string, alpha: number): string {
  return rgbaOf(colour, String, alpha);
}

/** The backdrop and cursor-effect form: the alpha is clamped to [0, 1] and written with three decimals. */
export function withAlphaClamped(colour: string, alpha: number): string {
  return rgbaOf(colour, (a) => (a > 1 ? 1 : a > 0 ? a : 0).toFixed(3), alpha);
}
