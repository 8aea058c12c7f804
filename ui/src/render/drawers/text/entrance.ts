// How one unit of a text overlay stands at progress p of an entrance (run backwards for the exit).
import { easeOutBack, easeOutCubic, easeSpring } from "../../../base/easing";
import { clamp01 } from "../../../base/math";
import { neutralAnim, type AnimState } from "../../text/anim";

/** Entrance `anim` at progress p for a unit of font size px, entrance order i, at time t (seconds). */
export function textEntrance(anim: string, p: number, px: number, i: number, t: number): AnimState {
  const s = neutralAnim();
  const l = easeOutCubic(p);
  const b = easeOutBack(p);
  switch (anim) {
    case "none":
    case "typewriter":
      s.alpha = p > 0 ? 1 : 0;
      break;
    case "fade":
      s.alpha = l;
      break;
    case "rise":
      s.alpha = l;
      s.dy = (1 - l) * px * 0.8;
      break;
    case "drop":
      s.alpha = l;
      s.dy = -(1 - b) * px * 0.9;
      break;
    // Enters from the right, moving left.
    case "slide-left":
      s.alpha = l;
      s.dx = (1 - l) * px * 3;
      break;
    case "slide-right":
      s.alpha = l;
      s.dx = -(1 - l) * px * 3;
      break;
    case "pop":
      s.alpha = clamp01(3 * p);
      s.scale = 0.3 + 0.7 * b;
      break;
    case "blur":
      s.alpha = l;
      s.scale = 1.08 - 0.08 * l;
      s.blur = (1 - l) * px * 0.4;
      break;
    case "letters":
      s.alpha = clamp01(2 * p);
      s.dy = (1 - b) * px * 0.5;
      s.scale = 0.6 + 0.4 * b;
      break;
    case "words":
      s.alpha = l;
      s.dy = (1 - l) * px * 0.45;
      s.blur = (1 - l) * px * 0.15;
      break;
    case "flip":
      s.alpha = clamp01(2 * p);
      s.scale = 0.8 + 0.2 * l;
      s.rot = (1 - b) * 1.2;
      break;
    case "marker":
      s.alpha = clamp01(2 * (p - 0.25));
      break;
    case "glitch":
      s.alpha = p > 0.05 ? 1 : 0;
      break;
    case "wave":
      s.alpha = clamp01(3 * p);
      s.dy = (1 - easeSpring(p)) * px * 0.6 + Math.sin(5 * t + 0.6 * i) * px * 0.06;
      break;
  }
  return s;
}
