// The drawing state of the section being drawn: drawSection sets all of it before any primitive
// or kind drawer runs, so no section depends on one drawn before it.
import type { RenderEnv } from "../../env";
import type { Ctx2D } from "../../types";

export type TitleStyleKey = "solid" | "gradient" | "outline";

export interface SectionDrawState {
  /** Reference size in pixels: every size of a card is a fraction of it. */
  R: number;
  portrait: boolean;
  /** The least shadow of every word drawn through fillTitleText: 0 or 0.55. */
  textShadow: number;
  titleStyle: { style: TitleStyleKey; from: string; to: string };
  /**
   * The context whose canvas holds what lies behind the card, for frosting. It differs from the
   * drawing context while the content is drawn into a layer (a blurred cut-in); null means the
   * drawing context itself.
   */
  behind: Behind | null;
  /** Where work canvases come from; null outside drawSection (filters then apply directly). */
  env: RenderEnv | null;
}

/** A canvas holding what lies behind; the drawing canvas's pixel p lies at p × scale + (dx, dy) on it. */
export interface Behind {
  ctx: Ctx2D;
  dx: number;
  dy: number;
  scale: number;
}

export function initialSectionState(): SectionDrawState {
  return {
    R: 1080,
    portrait: false,
    textShadow: 0,
    titleStyle: { style: "solid", from: "#0a84ff", to: "#ffffff" },
    behind: null,
    env: null,
  };
}

/** The one state of the renderer; drawing is single-threaded and calls never overlap. */
export const sectionState: SectionDrawState = initialSectionState();

export function setSectionState(next: SectionDrawState): void {
  Object.assign(sectionState, next, { titleStyle: { ...next.titleStyle } });
}
