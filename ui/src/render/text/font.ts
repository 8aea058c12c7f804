import { fontCatalogue } from "../../model/fonts";

/** The canvas font text, e.g. "800 86.4px" and the font's stack; an unknown key takes the first stack. */
export function fontSpec(weight: number, sizePx: number, fontKey: string, italic = false): string {
  const face = fontCatalogue.find((f) => f.key === fontKey) ?? fontCatalogue[0];
  return `${italic ? "italic " : ""}${Math.round(weight)} ${sizePx.toFixed(1)}px ${face.css}`;
}
