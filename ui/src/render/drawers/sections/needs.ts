// What a section needs loaded before it can be drawn exactly: its files and its faces.
import type { Section } from "../../../model/elements/section";
import { fontSpec } from "../../text/font";
import { effectiveBg } from "./drawSection";
import { EMOJI_FAMILIES } from "./util";

/** Files a section looks up through the frame's media lookup, in drawing order without repeats. */
export function sectionFiles(section: Section): string[] {
  const files: string[] = [];
  const add = (f: string) => void (f !== "" && !files.includes(f) && files.push(f));
  if (effectiveBg(section) === "image") add(section.bgImage);
  for (const m of section.media) add(m.file);
  // The end card draws its logo itself, every other kind in the corner.
  add(section.logo);
  return files;
}

export const EMOJI_FONT = `40.0px ${EMOJI_FAMILIES}`;

/**
 * Font texts for document.fonts.load: the section's face at the weights its kinds write with,
 * and the fixed faces of badges, pills, placeholders, avatars, quote marks, code windows, polaroid
 * captions, film frame numbers and emoji.
 */
export function sectionFonts(section: Section): string[] {
  const fonts = [500, 600, 700].map((w) => fontSpec(w, 40, section.font));
  fonts.push(fontSpec(600, 40, "manrope"), fontSpec(700, 40, "manrope"));
  if (section.kind === "quote") fonts.push(fontSpec(700, 40, "serif"));
  if (section.kind === "code") fonts.push(fontSpec(500, 40, "mono"));
  if (section.kind === "polaroid") fonts.push(fontSpec(500, 40, "serif", true));
  if (section.kind === "filmstrip") fonts.push(fontSpec(700, 40, "mono"));
  // Cards and bento write emoji in the emoji face; chat and post text falls back to it.
  if (["cards", "bento", "chat", "post"].includes(section.kind)) fonts.push(EMOJI_FONT);
  return [...new Set(fonts)];
}
