import { useId, useMemo, type ReactNode } from "react";
import { ColorPicker } from "./ColorPicker";
import { HintIcon } from "./HintIcon";
import { RangeSlider } from "./RangeSlider";
import { RowLabelContext } from "./rowLabel";
import { ToggleSwitch } from "./ToggleSwitch";

// The rows every inspector panel is built from: a label on the left, the control on the right.

export interface InspectorRowProps {
  label: ReactNode;
  hint?: string;
  children?: ReactNode;
}

export function InspectorRow({ label, hint, children }: InspectorRowProps) {
  const id = useId();
  const row = useMemo(() => ({ id, text: typeof label === "string" ? label : undefined }), [id, label]);
  return (
    <div className="insp-row">
      <span className="row-label" id={id}>
        {label}
        {hint ? <HintIcon text={hint} /> : null}
      </span>
      <RowLabelContext.Provider value={row}>
        <div className="row-ctl">{children}</div>
      </RowLabelContext.Provider>
    </div>
  );
}

export interface SliderRowProps {
  label: ReactNode;
  hint?: string;
  min: number;
  max: number;
  step?: number;
  value: number;
  onChange: (value: number) => void;
  fmt?: (value: number) => string;
  width?: number;
}

export function SliderRow({ label, hint, min, max, step, value, onChange, fmt, width = 110 }: SliderRowProps) {
  return (
    <InspectorRow label={label} hint={hint}>
      <RangeSlider
        min={min}
        max={max}
        step={step}
        value={value}
        style={{ width }}
        onChange={(e) => onChange(Number(e.target.value))}
      />
      <span className="val">{fmt ? fmt(value) : String(Math.round(value))}</span>
    </InspectorRow>
  );
}

export interface ToggleRowProps {
  label: ReactNode;
  hint?: string;
  on: boolean;
  onChange: (on: boolean) => void;
}

export function ToggleRow({ label, hint, on, onChange }: ToggleRowProps) {
  return (
    <InspectorRow label={label} hint={hint}>
      <ToggleSwitch on={on} onClick={() => onChange(!on)} />
    </InspectorRow>
  );
}

export interface SwatchRowProps {
  label: ReactNode;
  hint?: string;
  /** Any stored value: only a text can mark a dot, and the picker shows a non-colour as white. */
  value: unknown;
  onChange: (color: string) => void;
  colors: readonly string[];
}

export function SwatchRow({ label, hint, value, onChange, colors }: SwatchRowProps) {
  const current = typeof value === "string" ? value.toLowerCase() : null;
  return (
    <InspectorRow label={label} hint={hint}>
      <div className="dot-swatches">
        {colors.map((c) => (
          <button
            key={c}
            type="button"
            className={c.toLowerCase() === current ? "dot-swatch active" : "dot-swatch"}
            style={{ background: c }}
            aria-label={c}
            onClick={() => onChange(c)}
          />
        ))}
      </div>
      <ColorPicker value={value} onChange={onChange} />
    </InspectorRow>
  );
}
