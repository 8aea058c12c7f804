// The output size at which the recording's picture lands inside its padding pixel for pixel.

export interface NativeSize {
  w: number;
  h: number;
  /** Whether that size really holds the picture unscaled (false when it hit the 4320 cap). */
  exact: boolean;
}

const MAX_HEIGHT = 4320;
const MAX_STEPS = 64;

const evenWidth = (h: number, aspect: number) => Math.round((h * aspect) / 2) * 2;

function fitsInsidePadding(w: number, h: number, pictureW: number, pictureH: number, padding: number): boolean {
  const inset = padding * Math.min(w, h);
  return Math.min((w - 2 * inset) / pictureW, (h - 2 * inset) / pictureH) >= 1 - 1e-9;
}

export function nativeExportSize(pictureW: number, pictureH: number, aspect: number, padding: number): NativeSize {
  const a = Number.isFinite(aspect) && aspect > 0 ? aspect : 16 / 9;
  const l = Math.min(0.45, Math.max(0, Number.isFinite(padding) ? padding : 0));
  // The padding inset is l × the shorter side: the height when landscape, the width otherwise.
  let c =
    a >= 1
      ? Math.max(pictureW / Math.max(1e-6, a - 2 * l), pictureH / Math.max(1e-6, 1 - 2 * l))
      : Math.max(pictureW / Math.max(1e-6, a * (1 - 2 * l)), pictureH / Math.max(1e-6, 1 - 2 * l * a));
  c = Math.max(2, Math.ceil(c / 2) * 2);
  for (let step = 0; step < MAX_STEPS && c <= MAX_HEIGHT; step++) {
    const w = evenWidth(c, a);
    if (fitsInsidePadding(w, c, pictureW, pictureH, l)) return { w, h: c, exact: true };
    c += 2;
  }
  const h = Math.min(MAX_HEIGHT, c);
  const w = evenWidth(h, a);
  return { w, h, exact: fitsInsidePadding(w, h, pictureW, pictureH, l) };
}
