// The shape text animations return, and how each splits its text into animated units.

export interface AnimState {
  /** Multiplies the global alpha. */
  alpha: number;
  /** Canvas pixels. */
  dx: number;
  dy: number;
  /** Uniform, about the unit's centre. */
  scale: number;
  /** Radians. */
  rot: number;
  /** CSS blur radius in canvas pixels. */
  blur: number;
}

export type UnitMode = "letter" | "word" | "all";

/** A fresh neutral state: animations start from it and change what they animate. */
export function neutralAnim(): AnimState {
  return { alpha: 1, dx: 0, dy: 0, scale: 1, rot: 0, blur: 0 };
}

export function unitModeOf(anim: string): UnitMode {
  switch (anim) {
    case "letters":
    case "typewriter":
    case "wave":
      return "letter";
    case "words":
      return "word";
    default:
      return "all";
  }
}
