import type { CSSProperties } from "react";
import type { WebcamLook, WebcamLookPatch } from "../../../model/webcamLooks";

const num = (v: unknown, d: number): number => (typeof v === "number" && Number.isFinite(v) ? v : d);
// Four decimals hide the float noise of products like 0.22 × 0.9 without moving anything visibly.
const pct = (share: number): string => `${+(share * 100).toFixed(4)}%`;

/** Where a look puts the camera, as a miniature inside its tile (2 pixels in from the edges). */
export function lookGlyphStyle(patch: WebcamLookPatch): CSSProperties {
  if (patch.mode === "full") return { top: 2, right: 2, bottom: 2, left: 2, borderRadius: 3 };
  if (patch.mode === "split") {
    const share = pct(num(patch.splitRatio, 0.38));
    const base = { borderRadius: 2 };
    switch (patch.splitSide) {
      case "left":
        return { ...base, top: 2, bottom: 2, left: 2, width: share };
      case "top":
        return { ...base, top: 2, left: 2, right: 2, height: share };
      case "bottom":
        return { ...base, bottom: 2, left: 2, right: 2, height: share };
      default:
        return { ...base, top: 2, bottom: 2, right: 2, width: share };
    }
  }
  if (!("mode" in patch)) {
    // A grade look: the whole feed, tinted by what the grade does.
    const filter = num(patch.grayscale, 0) > 0 ? "grayscale(1)" : num(patch.hue, 0) !== 0 ? "sepia(0.6)" : "none";
    return { top: 3, right: 3, bottom: 3, left: 3, opacity: 0.55, filter };
  }
  const high = num(patch.size, 0.22) * 0.9;
  const cell = typeof patch.position === "string" ? patch.position : "";
  const style: CSSProperties = { height: pct(high), width: pct(high * num(patch.aspect, 1) * 0.6) };
  const shifts: string[] = [];
  if (cell[0] === "t") style.top = 2;
  else if (cell[0] === "b") style.bottom = 2;
  else {
    style.top = "50%";
    shifts.push("translateY(-50%)");
  }
  if (cell[1] === "l") style.left = 2;
  else if (cell[1] === "r") style.right = 2;
  else {
    style.left = "50%";
    shifts.push("translateX(-50%)");
  }
  shifts.push(`rotate(${num(patch.rotate, 0)}deg)`);
  style.transform = shifts.join(" ");
  style.borderRadius = patch.shape === "circle" || patch.shape === "pill" ? 999 : patch.shape === "rounded" ? 3 : 1;
  if (patch.borderStyle === "gradient") style.background = "linear-gradient(135deg, #ffd640, #f472b6)";
  return style;
}

export interface LookGlyphProps {
  look: Pick<WebcamLook, "patch">;
}

export function LookGlyph({ look }: LookGlyphProps) {
  return (
    <span className="look-glyph" aria-hidden="true">
      <span className="lg-cam" style={lookGlyphStyle(look.patch)} />
    </span>
  );
}
