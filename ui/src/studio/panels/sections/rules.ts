// The Sections panel's rules that are more than one field: placement, background kinds, the
// list's chips and the sections' counts.
import type { Section, SectionFields } from "../../../model/elements/section";
import { sectionKindLabel } from "../../../model/sectionTemplates";
import { sectionBackgroundKind, type SectionBackgroundKind } from "../../../model/sectionLooks";
import { gradientCatalogue } from "../../../render/drawers/background";

export type SectionPatch = Partial<SectionFields>;
export type Placement = Section["mode"];

/** An overlay shows the recording through a frosted theme background; in between it cannot. */
export function placementPatch(s: Pick<Section, "bg">, mode: Placement): SectionPatch {
  if (mode === "overlay") return s.bg === "theme" ? { mode, bg: "video", bgDim: 0.55, bgBlur: 0.25 } : { mode };
  return s.bg === "video" ? { mode, bg: "theme" } : { mode };
}

export const customColourStart = "#1c1c1e";

export type BackgroundChoice = { patch: SectionPatch } | { importPicture: true } | null;

/** What choosing a background kind does; null when the kind is already the section's. */
export function backgroundChoice(
  s: Pick<Section, "bg" | "bgDim" | "bgBlur" | "bgImage">,
  kind: SectionBackgroundKind,
): BackgroundChoice {
  if (sectionBackgroundKind(s.bg) === kind) return null;
  switch (kind) {
    case "video":
      return { patch: { bg: "video", bgDim: s.bgDim > 0 ? s.bgDim : 0.55, bgBlur: s.bgBlur > 0 ? s.bgBlur : 0.25 } };
    case "theme":
      return { patch: { bg: "theme" } };
    case "project":
      return { patch: { bg: "inherit" } };
    case "solid":
      return { patch: { bg: customColourStart } };
    case "gradient":
      return { patch: { bg: gradientCatalogue[0].key } };
    case "picture":
      return s.bgImage ? { patch: { bg: "image" } } : { importPicture: true };
  }
}

export function sectionChipLabel(s: Section, fmtTime: (seconds: number) => string): string {
  const mark = s.mode === "overlay" ? " · overlay" : s.replace ? " · skip" : "";
  return `${fmtTime(s.at)} · ${sectionKindLabel(s.kind)}${mark}`;
}

export const backgroundCount = (s: Section) => Number(sectionBackgroundKind(s.bg) !== "theme");
export const decorationCount = (s: Section) => Number(s.deco !== "none") + Number(s.logo !== "") + Number(s.frame !== "none");
export const textCount = (s: Section) =>
  Number(s.titleStyle !== "solid") + Number(s.badge !== "") + Number(s.textShadow) + Number(s.tracking !== 0);
export const cardsCount = (s: Section) => Number(s.card) + Number(s.cardStyle !== "glass");
