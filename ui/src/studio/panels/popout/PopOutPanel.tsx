import { LabelRow, formatFactor, formatPercent, formatSeconds } from "../../../kit";
import type { PopOut } from "../../../model/elements/popOut";
import { FieldRows, options, type FieldRow } from "../fieldRows";

export const popOutOutlineColors = ["#ffffff", "#141414", "#ffd640", "#de5527", "#3a57a5"];

const share = (label: string, field: Extract<keyof PopOut, string>): FieldRow<PopOut> => ({
  kind: "slider",
  label,
  field,
  min: 0,
  max: 1,
  step: 0.05,
  fmt: formatPercent,
});

export const popOutRows: readonly FieldRow<PopOut>[] = [
  {
    kind: "slider",
    label: "Zoom",
    hint: "How much bigger the card is than the region.",
    field: "scale",
    min: 1,
    max: 3.5,
    step: 0.05,
    fmt: formatFactor,
  },
  { kind: "slider", label: "Darken", field: "dim", min: 0, max: 0.95, step: 0.05, fmt: formatPercent },
  share("Blur", "blur"),
  share("Corners", "radius"),
  share("Shadow", "shadow"),
  share("Outline", "border"),
  {
    kind: "swatch",
    label: "Outline color",
    field: "borderColor",
    colors: popOutOutlineColors,
    when: (p) => p.border > 0.01,
  },
  { kind: "slider", label: "Lift time", field: "transition", min: 0.15, max: 1.5, step: 0.05, fmt: formatSeconds },
  { kind: "choice", field: "ease", options: options(["smooth", "Smooth"], ["snappy", "Snappy"], ["spring", "Spring"]) },
  {
    kind: "toggle",
    label: "Keep original",
    hint: "Leave the source region visible under the card, or blur it away.",
    field: "keepSource",
  },
];

export interface PopOutPanelProps {
  pops: readonly PopOut[];
  /** Id of the selected pop-out. */
  selected: string | null;
  /** Whether the selected pop-out's region is being drawn on the preview. */
  editing: boolean;
  onAdd: () => void;
  onPatch: (id: string, patch: Partial<PopOut>) => void;
  onRemove: (id: string) => void;
  onEdit: (on: boolean) => void;
  /** Inside the effects tab's "Pop-out" section, whose head already names and adds. */
  embedded?: boolean;
}

export function PopOutPanel({ pops, selected, editing, onAdd, onPatch, onRemove, onEdit, embedded }: PopOutPanelProps) {
  const pop = pops.find((p) => p.id === selected) ?? null;
  return (
    <div className="insp-panel popout-panel">
      {embedded ? null : (
        <>
          <LabelRow hint="Lifts a region off the screen as a floating card while the rest dims. Draw the region, then drag the card where it should land.">
            Pop-out
          </LabelRow>
          <button type="button" className="btn btn-ghost small" onClick={onAdd}>
            Pop-out at playhead
          </button>
        </>
      )}
      {pop ? (
        <>
          <button
            type="button"
            className={editing ? "btn btn-primary small" : "btn btn-ghost small"}
            onClick={() => onEdit(!editing)}
          >
            {editing ? "Done drawing region" : "Draw region"}
          </button>
          <FieldRows rows={popOutRows} value={pop} onPatch={(patch) => onPatch(pop.id, patch)} />
          <button type="button" className="btn btn-danger small" onClick={() => onRemove(pop.id)}>
            Remove pop-out
          </button>
        </>
      ) : pops.length > 0 ? (
        <p className="insp-note">Select a pop-out on the timeline.</p>
      ) : embedded ? (
        <p className="insp-note">Press + to add one at the playhead.</p>
      ) : null}
    </div>
  );
}
