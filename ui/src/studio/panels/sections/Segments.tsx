import { useId, useMemo, type ReactNode } from "react";
import { HintIcon, RowLabelContext, SegmentedControl, type SegmentedControlProps } from "../../../kit";

/** A segmented control across the panel's width, whose buttons wrap onto a second line when many. */
export function WideSegments<K extends string>(props: Omit<SegmentedControlProps<K>, "small">) {
  return (
    <div className="sp-seg">
      <SegmentedControl small {...props} />
    </div>
  );
}

/** A labelled row whose control sits under its label, for controls too wide to share a line. */
export function StackRow({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  const id = useId();
  const row = useMemo(() => ({ id, text: label }), [id, label]);
  return (
    <div className="sp-stack">
      <span className="row-label" id={id}>
        {label}
        {hint ? <HintIcon text={hint} /> : null}
      </span>
      <RowLabelContext.Provider value={row}>{children}</RowLabelContext.Provider>
    </div>
  );
}
