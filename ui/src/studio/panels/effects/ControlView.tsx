import { SegmentedControl, SliderRow, SwatchRow, ToggleRow } from "../../../kit";
import type { Effect } from "../../../model/elements/effect";
import type { EffectControl, EffectPatch } from "./controlTypes";

export interface ControlViewProps {
  control: Exclude<EffectControl, { type: "sticker" }>;
  effect: Effect;
  onPatch: (patch: EffectPatch) => void;
}

/** One row of an effect editor, drawn from its description. */
export function ControlView({ control: c, effect: e, onPatch }: ControlViewProps) {
  switch (c.type) {
    case "text": {
      const common = {
        className: "fx-field",
        placeholder: c.placeholder,
        "aria-label": c.placeholder,
        value: e[c.field],
        spellCheck: false,
      };
      return c.rows ? (
        <textarea {...common} rows={c.rows} onChange={(ev) => onPatch({ [c.field]: ev.target.value })} />
      ) : (
        <input {...common} type="text" onChange={(ev) => onPatch({ [c.field]: ev.target.value })} />
      );
    }
    case "segment": {
      const shown = c.shows ? c.shows(e) : String(e[c.field]);
      return (
        <div className="fx-seg">
          <SegmentedControl
            small
            value={shown}
            options={c.options}
            onChange={(key) => {
              // Choosing what is already chosen changes nothing (a check keeps a colour picked since).
              if (key === shown) return;
              onPatch(c.patch ? c.patch(key, e) : { [c.field]: key });
            }}
          />
        </div>
      );
    }
    case "slider": {
      const max = typeof c.max === "function" ? c.max(e) : c.max;
      return (
        <SliderRow
          label={c.label}
          hint={c.hint}
          min={c.min}
          max={max}
          step={c.step}
          value={c.shows ? c.shows(e) : e[c.field]}
          fmt={c.fmt}
          onChange={(v) => onPatch(c.patch ? c.patch(v, e) : { [c.field]: v })}
        />
      );
    }
    case "toggle":
      return <ToggleRow label={c.label} hint={c.hint} on={e[c.field]} onChange={(on) => onPatch({ [c.field]: on })} />;
    case "swatch":
      return (
        <SwatchRow
          label={typeof c.label === "function" ? c.label(e) : c.label}
          hint={c.hint}
          value={e[c.field]}
          colors={c.colors}
          onChange={(color) => onPatch({ [c.field]: color })}
        />
      );
    case "note":
      return <p className="fx-note">{c.text}</p>;
  }
}
