import type { ReactNode } from "react";

export interface SegmentOption<K extends string> {
  key: K;
  label: ReactNode;
  hint?: string;
}

export interface SegmentedControlProps<K extends string> {
  value: K;
  options: readonly SegmentOption<K>[];
  onChange: (key: K) => void;
  small?: boolean;
}

export function SegmentedControl<K extends string>({ value, options, onChange, small }: SegmentedControlProps<K>) {
  return (
    <div className={small ? "seg-buttons small" : "seg-buttons"}>
      {options.map((o) => {
        const classes = [o.key === value ? "active" : "", o.hint ? "tip" : ""].filter(Boolean).join(" ");
        return (
          <button
            key={o.key}
            type="button"
            className={classes || undefined}
            data-tip={o.hint || undefined}
            aria-pressed={o.key === value}
            onClick={() => onChange(o.key)}
          >
            {o.label}
          </button>
        );
      })}
    </div>
  );
}
