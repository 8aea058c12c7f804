// Colour maths. Colours travel as "#rrggbb" texts; channels are 0 … 255.

export type Rgb = [r: number, g: number, b: number];
export type Hsv = [h: number, s: number, v: number];

const HEX6 = /^#?([0-9a-f]{6})$/i;
const STRICT_HEX6 = /^#[0-9a-f]{6}$/i;

/** Whether the text is "#" and six hex digits, the only form the kit stores and emits. */
export function isHexColor(text: unknown): text is string {
  return typeof text === "string" && STRICT_HEX6.test(text);
}

export function hexToRgb(text: string): Rgb | null {
  const m = HEX6.exec(text.trim());
  if (!m) return null;
  const n = parseInt(m[1], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function channelHex(c: number): string {
  const n = Number.isFinite(c) ? Math.min(255, Math.max(0, Math.round(c))) : 0;
  return n.toString(16).padStart(2, "0");
}

export function rgbToHex(r: number, g: number, b: number): string {
  return "#" + channelHex(r) + channelHex(g) + channelHex(b);
}

export function rgbToHsv(r: number, g: number, b: number): Hsv {
  const rn = r / 255;
  const gn = g / 255;
  const bn = b / 255;
  const max = Math.max(rn, gn, bn);
  const d = max - Math.min(rn, gn, bn);
  let h = 0;
  if (d > 0) {
    if (max === rn) h = 60 * (((gn - bn) / d) % 6);
    else if (max === gn) h = 60 * ((bn - rn) / d + 2);
    else h = 60 * ((rn - gn) / d + 4);
    if (h < 0) h += 360;
  }
  return [h, max === 0 ? 0 : d / max, max];
}

export function hsvToRgb(h: number, s: number, v: number): Rgb {
  const hh = (((h % 360) + 360) % 360) / 60;
  const sector = Math.floor(hh) % 6;
  const f = hh - Math.floor(hh);
  const p = v * (1 - s);
  const q = v * (1 - f * s);
  const t = v * (1 - (1 - f) * s);
  const rgb: Rgb = [[v, q, p, p, t, v][sector], [t, v, v, q, p, p][sector], [p, p, t, v, v, q][sector]];
  return [rgb[0] * 255, rgb[1] * 255, rgb[2] * 255];
}

export function hsvToHex(h: number, s: number, v: number): string {
  return rgbToHex(...hsvToRgb(h, s, v));
}

export function hexToHsv(hex: string): Hsv {
  return rgbToHsv(...(hexToRgb(hex) ?? [255, 255, 255]));
}
