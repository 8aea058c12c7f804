// The camera panel's look controls as data: the field each row edits, its range, step, value
// text and the looks it shows for.
import {
  InspectorRow,
  formatDecimal2,
  formatDegrees,
  formatFactor,
  formatFactor2,
  formatPercent,
  formatPermille,
} from "../../../kit";
import { webcamShapeCatalogue } from "../../../model/webcamLooks";
import type { WebcamStyle } from "../../../model/webcamStyle";
import { lookMode } from "../../../render/drawers/webcam";
import { options, type FieldRow } from "../fieldRows";

export const webcamColors = ["#ffffff", "#141414", "#de5527", "#3a57a5", "#34d399", "#f472b6", "#ffd640"];
export const tagTextColors = ["#ffffff", "#141414", "#ffd640"];

type Row = FieldRow<WebcamStyle>;
type Look = WebcamStyle;

export const isBubble = (w: Look) => lookMode(w) === "bubble";
const isSplit = (w: Look) => lookMode(w) === "split";
const hasTag = (w: Look) => w.label !== "";

const slider = (
  label: string,
  field: Extract<keyof Look, string>,
  min: number,
  max: number,
  step: number,
  fmt: ((v: number) => string) | undefined,
  more: { hint?: string; when?: (w: Look) => boolean } = {},
): Row => ({ kind: "slider", label, field, min, max, step, fmt, ...more });

const share = (label: string, field: Extract<keyof Look, string>, when?: (w: Look) => boolean): Row =>
  slider(label, field, 0, 1, 0.05, formatPercent, { when });

export const positionCells = ["tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br"] as const;

const CELL_NAMES: Record<(typeof positionCells)[number], string> = {
  tl: "Top left",
  tc: "Top",
  tr: "Top right",
  ml: "Left",
  mc: "Centre",
  mr: "Right",
  bl: "Bottom left",
  bc: "Bottom",
  br: "Bottom right",
};

export const layoutRows: readonly Row[] = [
  {
    kind: "choice",
    field: "mode",
    options: options(["bubble", "Bubble"], ["split", "Split"], ["full", "Full"]),
    read: lookMode,
  },
  {
    kind: "choice",
    field: "splitSide",
    options: options(["left", "Left"], ["right", "Right"], ["top", "Top"], ["bottom", "Bottom"]),
    small: true,
    when: isSplit,
  },
  slider("Camera share", "splitRatio", 0.2, 0.8, 0.01, formatPercent, { when: isSplit }),
  slider("Gap", "splitGap", 0, 0.06, 0.002, formatPermille, { when: isSplit }),
  slider("Corners", "paneCorner", 0, 3, 0.1, formatFactor, {
    hint: "Relative to the screen card's corners.",
    when: isSplit,
  }),
  {
    kind: "choice",
    field: "fit",
    options: options(
      ["cover", "Fill", "Crop the feed to fill the pane."],
      ["contain", "Fit", "Show the whole feed, letterboxed."],
    ),
    when: (w) => !isBubble(w),
  },
  {
    kind: "custom",
    key: "position",
    when: isBubble,
    render: (w, patch) => <PositionRow look={w} onPatch={patch} />,
  },
  slider("Size", "size", 0.08, 0.7, 0.01, formatPercent, { when: isBubble }),
  slider("Width ratio", "aspect", 0.5, 2.2, 0.05, formatFactor2, { when: isBubble }),
  slider("Tilt", "rotate", -25, 25, 1, formatDegrees, { when: isBubble }),
];

const POSITION_HINT = "Snap to a corner, or drag the bubble anywhere on the preview. Drag its corner to resize.";

function PositionRow({ look, onPatch }: { look: Look; onPatch: (p: Partial<Look>) => void }) {
  const free = Boolean(look.free);
  return (
    <>
      <InspectorRow label="Position" hint={POSITION_HINT}>
        <div className="cam-cells" role="group" aria-label="Position">
          {positionCells.map((cell) => {
            const active = !free && look.position === cell;
            return (
              <button
                key={cell}
                type="button"
                className={active ? "cam-cell active" : "cam-cell"}
                aria-label={CELL_NAMES[cell]}
                data-cell={cell}
                aria-pressed={active}
                onClick={() => onPatch({ position: cell, free: false, offsetX: 0, offsetY: 0 })}
              />
            );
          })}
        </div>
      </InspectorRow>
      {free ? <p className="insp-note">Placed by hand. Pick a corner to snap back.</p> : null}
    </>
  );
}

export const shapeRows: readonly Row[] = [
  {
    kind: "custom",
    key: "shape",
    render: (w, patch) => (
      <div className="insp-tiles shape-tiles">
        {webcamShapeCatalogue.map((s) => (
          <button
            key={s.key}
            type="button"
            className={w.shape === s.key ? "insp-tile active" : "insp-tile"}
            onClick={() => patch({ shape: s.key })}
          >
            <span className={`shape-glyph sg-${s.key}`} />
            {s.label}
          </button>
        ))}
      </div>
    ),
  },
  share("Corner", "corner", (w) => w.shape === "rounded" || w.shape === "square"),
];

export const framingRows: readonly Row[] = [
  slider("Punch in", "camZoom", 1, 2.5, 0.05, formatFactor2),
  slider("Pan X", "camPanX", -0.5, 0.5, 0.01, formatPercent),
  slider("Pan Y", "camPanY", -0.5, 0.5, 0.01, formatPercent),
  { kind: "toggle", label: "Mirror", field: "mirror" },
];

const bordered = (w: Look) => Boolean(w.border);
const shadowed = (w: Look) => Boolean(w.shadow);

export const frameRows: readonly Row[] = [
  { kind: "toggle", label: "Border", field: "border" },
  {
    kind: "choice",
    field: "borderStyle",
    options: options(["solid", "Solid"], ["double", "Double"], ["gradient", "Gradient"], ["glow", "Glow"]),
    small: true,
    when: bordered,
  },
  slider("Thickness", "borderWidth", 0.05, 1, 0.05, formatPercent, { when: bordered }),
  { kind: "swatch", label: "Color", field: "borderColor", colors: webcamColors, when: bordered },
  {
    kind: "swatch",
    label: "Second color",
    field: "borderColor2",
    colors: webcamColors,
    when: (w) => bordered(w) && w.borderStyle === "gradient",
  },
  { kind: "toggle", label: "Shadow", field: "shadow" },
  share("Strength", "shadowStrength", shadowed),
  share("Softness", "shadowSoft", shadowed),
  share("Lift", "shadowLift", shadowed),
  slider("Opacity", "opacity", 0.2, 1, 0.05, formatPercent),
];

const withBackdrop = (w: Look) => typeof w.backdrop === "string" && w.backdrop !== "none";

export const backdropRows: readonly Row[] = [
  {
    kind: "choice",
    field: "backdrop",
    options: options(["none", "None"], ["ring", "Ring"], ["glow", "Glow"], ["plate", "Plate"]),
    small: true,
  },
  slider("Spread", "backdropSize", 0.05, 1, 0.05, formatPercent, { when: withBackdrop }),
  { kind: "swatch", label: "Color", field: "backdropColor", colors: webcamColors, when: withBackdrop },
];

export const screenRows: readonly Row[] = [
  slider("Darken", "screenDim", 0, 0.9, 0.05, formatPercent),
  share("Blur", "screenBlur"),
];

export const tagRows: readonly Row[] = [
  {
    kind: "custom",
    key: "label",
    render: (w, patch) => (
      <input
        className="insp-text"
        type="text"
        value={w.label}
        placeholder="Name · role"
        aria-label="Name tag"
        onChange={(e) => patch({ label: e.target.value })}
      />
    ),
  },
  {
    kind: "choice",
    field: "labelPos",
    options: options(["below", "Hanging"], ["inside", "Inside"]),
    small: true,
    when: (w) => hasTag(w) && isBubble(w),
  },
  slider("Size", "labelSize", 0.6, 1.6, 0.05, formatFactor2, { when: hasTag }),
  { kind: "swatch", label: "Pill", field: "labelBg", colors: webcamColors, when: hasTag },
  { kind: "swatch", label: "Text", field: "labelColor", colors: tagTextColors, when: hasTag },
];

export const behaviourRows: readonly Row[] = [
  {
    kind: "choice",
    label: "Motion",
    hint: "A subtle idle motion so the bubble never looks frozen.",
    field: "motion",
    options: options(["none", "Still"], ["float", "Float"], ["breathe", "Breathe"]),
    small: true,
  },
  {
    kind: "choice",
    label: "Cursor dodge",
    hint: "When the cursor moves under the bubble, get out of the way.",
    field: "dodge",
    options: options(["none", "Stay"], ["fade", "Fade"], ["slide", "Slide across"]),
    small: true,
  },
  {
    kind: "toggle",
    label: "Hide during zooms",
    hint: "Fades the bubble away while a zoom is in, so it never covers what you zoomed into.",
    field: "hideOnZoom",
  },
];

export const behaviourCount = (w: Look): number =>
  (w.motion !== "none" ? 1 : 0) + (w.dodge !== "none" ? 1 : 0) + (w.hideOnZoom ? 1 : 0);

export const gradeRows: readonly Row[] = [
  slider("Saturation", "saturation", 0, 2, 0.05, formatDecimal2),
  slider("Brightness", "brightness", 0.6, 1.4, 0.02, formatDecimal2),
  slider("Contrast", "contrast", 0.6, 1.4, 0.02, formatDecimal2),
  slider("Hue", "hue", -180, 180, 1, formatDegrees),
  share("Black & white", "grayscale"),
  slider("Soften", "soften", 0, 1, 0.05, formatPercent, { hint: "A gentle blur that flatters skin." }),
  share("Vignette", "vignette"),
];
