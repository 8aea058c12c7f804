// What a frame needs loaded before it can be drawn exactly (the export waits for it).
import type { ProjectStyle } from "../model/style";
import { frameHasTitleBar } from "./drawers/frame";
import { fontSpec } from "./text/font";

/** Font texts (for document.fonts.load) of the faces the frame's chrome writes with. */
export function frameFonts(style: Pick<ProjectStyle, "frame" | "frameTitle">): string[] {
  const writes = frameHasTitleBar(style) || ((style.frame === "strip" || style.frame === "mat") && style.frameTitle !== "");
  return writes ? [fontSpec(600, 13, "manrope"), fontSpec(500, 13, "manrope")] : [];
}
