// The Frame section's rows below the look tiles, as data: which frames offer each row.
import { InspectorRow, SelectBox, formatPercent } from "../../kit";
import type { FrameKey, ProjectStyle } from "../../model/style";
import { defaultSiteAddress } from "../../model/site";
import { frameCatalogue } from "../../render/drawers/frame";
import { options, type FieldRow } from "../panels/fieldRows";
import { frameColors } from "./frameColors";

const among =
  (...frames: FrameKey[]) =>
  (s: ProjectStyle) =>
    frames.includes(s.frame);

const chromeFrames = among("mac", "browser", "tabs", "windows", "terminal", "strip", "mat");

export function titlePlaceholder(frame: FrameKey): string {
  switch (frame) {
    case "browser":
    case "tabs":
      // The address the frame draws while the field is empty.
      return `Address bar text (${defaultSiteAddress})`;
    case "windows":
      return "Window title (Pelko)";
    case "terminal":
      return "Window title (Terminal)";
    case "strip":
    case "mat":
      return "Caption under the recording";
    default:
      return "Window title (optional)";
  }
}

const colourLabels: Partial<Record<FrameKey, string>> = { windows: "App mark", tabs: "Tab icon", strip: "Dot" };
const widthLabels: Partial<Record<FrameKey, string>> = { deck: "Spread", ring: "Gap", offset: "Offset", mat: "Margin" };

const share = (label: string, field: "frameWidth" | "shadow", when?: (s: ProjectStyle) => boolean): FieldRow<ProjectStyle> => ({
  kind: "slider",
  label,
  field,
  min: 0,
  max: 1,
  step: 0.05,
  fmt: formatPercent,
  when,
});

/** The rows for the style's frame; labels that name the frame's own parts follow it. */
export function frameRows(frame: FrameKey): readonly FieldRow<ProjectStyle>[] {
  return [
    {
      kind: "custom",
      key: "frame",
      render: (s, patch) => (
        <InspectorRow label="Frame">
          <SelectBox value={s.frame} style={{ width: 150 }} onChange={(e) => patch({ frame: e.target.value as FrameKey })}>
            {frameCatalogue.map((f) => (
              <option key={f.key} value={f.key}>
                {f.label}
              </option>
            ))}
          </SelectBox>
        </InspectorRow>
      ),
    },
    {
      kind: "choice",
      label: "Tone",
      hint: "Auto picks light or dark chrome from the background.",
      field: "frameTone",
      small: true,
      options: options(["auto", "Auto"], ["light", "Light"], ["dark", "Dark"]),
      when: chromeFrames,
    },
    {
      kind: "custom",
      key: "title",
      when: chromeFrames,
      render: (s, patch) => (
        <input
          className="insp-field"
          type="text"
          aria-label="Frame title"
          placeholder={titlePlaceholder(s.frame)}
          value={s.frameTitle}
          onChange={(e) => patch({ frameTitle: e.target.value })}
        />
      ),
    },
    {
      kind: "swatch",
      label: colourLabels[frame] ?? "Colour",
      field: "frameColor",
      colors: frameColors,
      when: among("outline", "gradient", "glow", "windows", "tabs", "strip", "ring", "offset"),
    },
    { kind: "swatch", label: "Colour 2", field: "frameColor2", colors: frameColors, when: among("gradient") },
    share(
      widthLabels[frame] ?? "Thickness",
      "frameWidth",
      among("outline", "gradient", "glow", "glass", "deck", "ring", "offset", "mat"),
    ),
    { kind: "slider", label: "Padding", field: "padding", min: 0, max: 0.22, step: 0.005, fmt: formatPercent },
    { kind: "slider", label: "Corners", field: "radius", min: 0, max: 48, step: 1 },
    share("Shadow", "shadow"),
  ];
}
