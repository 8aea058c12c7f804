// The inspector's Text tab: add an overlay from a look, pick one, edit every field of it.
// A view over the studio's state; every control reports one changed field through onPatch.
import {
  IconDelete,
  IconPlus,
  InspectorRow,
  LabelRow,
  SegmentedControl,
  SelectBox,
  SliderRow,
  ToggleRow,
  formatDegrees,
  formatPercent,
  formatSeconds,
} from "../../../kit";
import { textEntrances, textExits, textLooks, textMotions } from "../../../model/elements/textLooks";
import type { TextOverlay, TextOverlayFields } from "../../../model/elements/textOverlay";
import { accentColours, glowColours, plateColours, plateOnColour, shadowColours, textColours } from "./colours";
import { useAccordion, type SectionDrawer } from "../accordion";
import { FieldRows, alignOptions, fontRow, shareRow, type FieldRow } from "../fieldRows";
import { LookGlyph } from "./LookGlyph";
import { byStart, effectsCount, layoutCount, plateCount, textChipLabel } from "./textList";
import "../parts.css";
import "./textPanel.css";

export type TextPatch = Partial<TextOverlayFields>;

export interface TextPanelProps {
  texts: readonly TextOverlay[];
  selected: TextOverlay | null;
  /** Formats a start time for the chips. */
  fmtTime: (seconds: number) => string;
  onAdd: (look: string) => void;
  onSelect: (id: string) => void;
  onPatch: (id: string, patch: TextPatch) => void;
  onRemove: (id: string) => void;
  onDuplicate: (id: string) => void;
  onApplyLook: (id: string, look: string) => void;
}

type SectionKey = "add" | "list" | "text" | "style" | "motion" | "plate" | "layout" | "effects";

const firstOpen: Record<SectionKey, boolean> = {
  add: true,
  list: false,
  text: true,
  style: true,
  motion: false,
  plate: false,
  layout: false,
  effects: false,
};

const multiple = (v: number) => v.toFixed(2) + "×";
const twoDecimals = (v: number) => v.toFixed(2);
const outSeconds = (v: number) => (v < 0.01 ? "same" : formatSeconds(v));

const fillOptions = [
  { key: "none", label: "Flat" },
  { key: "vertical", label: "Gradient ↓" },
  { key: "horizontal", label: "Gradient →" },
] as const;

const styleRows: readonly FieldRow<TextOverlay>[] = [
  fontRow(),
  { kind: "slider", label: "Size", field: "size", min: 0.02, max: 0.3, step: 0.005, fmt: formatPercent },
  { kind: "slider", label: "Weight", field: "weight", min: 300, max: 900, step: 100 },
  { kind: "swatch", label: "Colour", field: "color", colors: textColours },
  {
    kind: "swatch",
    label: "Accent",
    hint: "Used by *accented words* and the marker sweep.",
    field: "accent",
    colors: accentColours,
  },
];

const plated = (t: TextOverlay) => t.bg !== "none";

const plateRows: readonly FieldRow<TextOverlay>[] = [
  {
    kind: "custom",
    key: "plate",
    render: (t, patch) => (
      <ToggleRow label="Plate" on={plated(t)} onChange={(on) => patch({ bg: on ? plateOnColour : "none" })} />
    ),
  },
  { kind: "swatch", label: "Colour", field: "bg", colors: plateColours, when: plated },
  shareRow("Opacity", "bgOpacity", 0.1, plated),
  shareRow("Rounding", "bgRadius", 0, plated),
  { kind: "slider", label: "Padding", field: "bgPad", min: 0.2, max: 2.5, step: 0.05, fmt: multiple, when: plated },
  shareRow("Border", "bgBorder", 0, plated),
  {
    kind: "swatch",
    label: "Border colour",
    field: "bgBorderColor",
    colors: textColours,
    when: (t) => plated(t) && t.bgBorder > 0.01,
  },
];

const layoutRows: readonly FieldRow<TextOverlay>[] = [
  { kind: "custom", key: "fill", render: () => <LabelRow>Fill</LabelRow> },
  {
    kind: "custom",
    key: "gradient",
    render: (t, patch) => (
      <SegmentedControl small value={t.gradient} options={fillOptions} onChange={(gradient) => patch({ gradient })} />
    ),
  },
  { kind: "swatch", label: "Second colour", field: "color2", colors: textColours, when: (t) => t.gradient !== "none" },
  {
    kind: "slider",
    label: "Spacing",
    hint: "Letter spacing.",
    field: "letterSpacing",
    min: -0.05,
    max: 0.3,
    step: 0.01,
    fmt: twoDecimals,
  },
  { kind: "slider", label: "Line height", field: "lineHeight", min: 0.9, max: 1.8, step: 0.05, fmt: twoDecimals },
  {
    kind: "slider",
    label: "Width",
    hint: "Wrap width, as a share of the frame.",
    field: "maxWidth",
    min: 0.2,
    max: 1,
    step: 0.05,
    fmt: formatPercent,
  },
  { kind: "slider", label: "Rotate", field: "rotate", min: -45, max: 45, step: 1, fmt: formatDegrees },
  shareRow("Opacity", "opacity", 0.1),
];

// Each effect's strength, followed while it shows by the swatches of its colour.
const effect = (
  label: string,
  field: "shadow" | "outline" | "glow",
  colourField: "shadowColor" | "outlineColor" | "glowColor",
  colors: readonly string[],
): FieldRow<TextOverlay>[] => [
  shareRow(label, field, 0),
  { kind: "swatch", label: "Colour", field: colourField, colors, when: (t) => t[field] > 0.01 },
];

const effectsRows: readonly FieldRow<TextOverlay>[] = [
  ...effect("Shadow", "shadow", "shadowColor", shadowColours),
  ...effect("Outline", "outline", "outlineColor", textColours),
  ...effect("Glow", "glow", "glowColor", glowColours),
  { kind: "toggle", label: "Underline", field: "underline" },
];

const exitOptions = textExits.map((e) => ({ key: e.key, label: e.label, hint: e.hint || undefined }));

export function TextPanel({
  texts,
  selected,
  fmtTime,
  onAdd,
  onSelect,
  onPatch,
  onRemove,
  onDuplicate,
  onApplyLook,
}: TextPanelProps) {
  const section = useAccordion(firstOpen);

  return (
    <div className="text-panel insp-section">
      {section(
        "add",
        "Add text",
        "Each look adds a block at the playhead. Drag it on the preview to place it.",
        0,
        <div className="preset-grid">
          {textLooks.map((l) => (
            <button key={l.key} type="button" className="preset-tile tip" data-tip={l.label} onClick={() => onAdd(l.key)}>
              <LookGlyph look={l.key} />
              <span className="preset-label">{l.label}</span>
            </button>
          ))}
        </div>,
      )}
      {section(
        "list",
        "Texts",
        "Every text block on the timeline. Click one to edit it.",
        texts.length,
        <>
          {texts.length === 0 ? (
            <p className="tp-empty">No text yet — pick a look above.</p>
          ) : (
            <div className="tp-chips">
              {byStart(texts).map((t) => (
                <button
                  key={t.id}
                  type="button"
                  className={t.id === selected?.id ? "tp-chip active" : "tp-chip"}
                  aria-pressed={t.id === selected?.id}
                  onClick={() => onSelect(t.id)}
                >
                  {fmtTime(t.start)} · {textChipLabel(t.text)}
                </button>
              ))}
            </div>
          )}
          {selected ? (
            <div className="tp-actions">
              <button type="button" className="btn small btn-ghost" onClick={() => onDuplicate(selected.id)}>
                <IconPlus size={14} /> Duplicate
              </button>
              <button type="button" className="btn small btn-danger" onClick={() => onRemove(selected.id)}>
                <IconDelete size={14} /> Remove
              </button>
            </div>
          ) : null}
        </>,
      )}
      {selected ? (
        <OverlayEditor t={selected} section={section} onPatch={(p) => onPatch(selected.id, p)} onApplyLook={onApplyLook} />
      ) : null}
    </div>
  );
}

interface EditorProps {
  t: TextOverlay;
  section: SectionDrawer<SectionKey>;
  onPatch: (patch: TextPatch) => void;
  onApplyLook: (id: string, look: string) => void;
}

function OverlayEditor({ t, section, onPatch, onApplyLook }: EditorProps) {
  return (
    <>
      {section(
        "text",
        "Text",
        "Enter for a new line. Wrap words in *asterisks* to colour them with the accent.",
        0,
        <>
          <textarea
            className="tp-text"
            rows={3}
            placeholder="Your text"
            value={t.text}
            onChange={(e) => onPatch({ text: e.target.value })}
          />
          <InspectorRow label="Look" hint="Swap the whole look. The block stays where it is.">
            <SelectBox value={t.look} onChange={(e) => onApplyLook(t.id, e.target.value)}>
              {textLooks.map((l) => (
                <option key={l.key} value={l.key}>
                  {l.label}
                </option>
              ))}
            </SelectBox>
          </InspectorRow>
          <ToggleRow label="Uppercase" on={t.uppercase} onChange={(uppercase) => onPatch({ uppercase })} />
          <ToggleRow label="Italic" on={t.italic} onChange={(italic) => onPatch({ italic })} />
        </>,
      )}
      {section(
        "style",
        "Style",
        "Font, size, colours and alignment.",
        0,
        <>
          <FieldRows rows={styleRows} value={t} onPatch={onPatch} />
          <SegmentedControl small value={t.align} options={alignOptions} onChange={(align) => onPatch({ align })} />
        </>,
      )}
      {section(
        "motion",
        "Motion",
        "How the text arrives, leaves and lives on screen.",
        0,
        <>
          <InspectorRow label="Entrance">
            <SelectBox value={t.anim} onChange={(e) => onPatch({ anim: e.target.value })}>
              {textEntrances.map((a) => (
                <option key={a.key} value={a.key}>
                  {a.label}
                </option>
              ))}
            </SelectBox>
          </InspectorRow>
          <SliderRow
            label="In"
            hint="How long the entrance takes."
            min={0.1}
            max={2.5}
            step={0.05}
            value={t.animDur}
            fmt={formatSeconds}
            onChange={(animDur) => onPatch({ animDur })}
          />
          <LabelRow>Exit</LabelRow>
          <SegmentedControl small value={t.animOut} options={exitOptions} onChange={(animOut) => onPatch({ animOut })} />
          {t.animOut !== "none" ? (
            <SliderRow
              label="Out"
              hint="0 = same as the entrance."
              min={0}
              max={2.5}
              step={0.05}
              value={t.animOutDur}
              fmt={outSeconds}
              onChange={(animOutDur) => onPatch({ animOutDur })}
            />
          ) : null}
          <LabelRow hint="A continuous motion while the text is up.">On screen</LabelRow>
          <SegmentedControl small value={t.idle} options={textMotions} onChange={(idle) => onPatch({ idle })} />
        </>,
      )}
      {section(
        "plate",
        "Plate",
        "A pill or box behind the text.",
        plateCount(t),
        <FieldRows rows={plateRows} value={t} onPatch={onPatch} />,
      )}
      {section(
        "layout",
        "Layout",
        "Fill, spacing, wrap width, angle and opacity.",
        layoutCount(t),
        <FieldRows rows={layoutRows} value={t} onPatch={onPatch} />,
      )}
      {section(
        "effects",
        "Effects",
        "Shadow, outline, glow, underline.",
        effectsCount(t),
        <FieldRows rows={effectsRows} value={t} onPatch={onPatch} />,
      )}
    </>
  );
}
