// What a frame needs loaded before it can be drawn exactly (the export waits for it).
import type { ProjectStyle } from "../model/style";
import { backgroundKind, clipFileOf } from "./drawers/background";
import { frameHasTitleBar } from "./drawers/frame";
import { activeKeyGroup, keystrokeFace } from "./drawers/keystrokes";
import { textFace } from "./drawers/text/drawText";
import { overlaySectionsAt } from "./drawers/sections/drawSection";
import { sectionFiles, sectionFonts } from "./drawers/sections/needs";
import { frameEffectFonts } from "./effects/frame";
import { fontSpec } from "./text/font";
import type { FrameInput } from "./types";

/** Font texts (for document.fonts.load) of the faces the frame's chrome writes with. */
export function frameFonts(style: Pick<ProjectStyle, "frame" | "frameTitle">): string[] {
  const writes = frameHasTitleBar(style) || ((style.frame === "strip" || style.frame === "mat") && style.frameTitle !== "");
  return writes ? [fontSpec(600, 13, "manrope"), fontSpec(500, 13, "manrope")] : [];
}

/**
 * Keys of the pictures the style draws on every frame: an "img:" backdrop and a "cur:" cursor
 * picture, each followed by the picture's path.
 */
export function styleImages(S: Pick<ProjectStyle, "background" | "cursorStyle" | "cursorImage">): string[] {
  const keys: string[] = [];
  if (backgroundKind(S.background) === "image") keys.push(S.background);
  if (S.cursorStyle === "custom" && typeof S.cursorImage === "string" && S.cursorImage !== "") keys.push(`cur:${S.cursorImage}`);
  return keys;
}

/** The lookups of one frame, each list in drawing order without repeats. */
export interface FramePlan {
  /** Picture keys for `RenderEnv.image` ("img:" backdrops, "cur:" cursor pictures). */
  images: string[];
  /** Imported files for `RenderEnv.media`: videos, and the pictures and clips of running sections. */
  media: string[];
  /** Sticker files for `RenderEnv.sticker`. */
  stickers: string[];
  /** Font texts for document.fonts.load; the size in them is nominal (a face loads at every size). */
  fonts: string[];
}

/** The pictures, video frames, stickers and fonts frame t of the input may look up. */
export function framePlan(input: FrameInput): FramePlan {
  const { project, track, t } = input;
  const S = project.style;
  const images: string[] = [];
  const media: string[] = [];
  const stickers: string[] = [];
  const fonts: string[] = [];
  const add = (list: string[], item: string) => void (list.includes(item) || list.push(item));

  const bg = S.background;
  styleImages(S).forEach((key) => add(images, key));
  if (backgroundKind(bg) === "clip" && clipFileOf(bg) !== "") add(media, clipFileOf(bg));
  for (const e of project.fx)
    if (e.kind === "sticker" && e.source !== "emoji" && e.file !== "" && e.start <= t && t <= e.end) add(stickers, e.file);
  for (const e of project.fx) if (e.start <= t && t <= e.end) frameEffectFonts(e).forEach((f) => add(fonts, f));

  frameFonts(S).forEach((f) => add(fonts, f));
  if (S.keystrokes.enabled) {
    const group = activeKeyGroup(track.keys, t, S.keystrokes.duration);
    if (group) {
      const face = keystrokeFace(group, S.keystrokes);
      add(fonts, fontSpec(face.weight, 13, face.key));
    }
  }
  for (const o of project.texts)
    if (o.start <= t && t <= o.end) add(fonts, fontSpec(textFace(o, input.H).weight, 13, o.font, o.italic));
  for (const { section } of overlaySectionsAt(project.inserts, t)) {
    sectionFiles(section).forEach((f) => add(media, f));
    sectionFonts(section).forEach((f) => add(fonts, f));
  }
  return { images, media, stickers, fonts };
}
