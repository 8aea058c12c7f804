import { Fragment, type ReactNode } from "react";
import "./fieldRows.css";
import {
  InspectorRow,
  SegmentedControl,
  SelectBox,
  SliderRow,
  SwatchRow,
  ToggleRow,
  formatPercent,
  type SegmentOption,
} from "../../kit";
import { fontCatalogue } from "../../model/fonts";

// The inspector panels describe their controls as data, one entry per row, and draw them all
// through `FieldRows`: every row reads one field of the edited value and sends one patch.

export type Field<T> = Extract<keyof T, string>;

interface RowBase<T> {
  label?: string;
  hint?: string;
  /** The row shows only while this holds for the edited value. */
  when?: (value: T) => boolean;
}

export interface SliderField<T> extends RowBase<T> {
  kind: "slider";
  label: string;
  field: Field<T>;
  min: number;
  max: number;
  step: number;
  /** Without one the value shows rounded. */
  fmt?: (v: number) => string;
}

export interface ToggleField<T> extends RowBase<T> {
  kind: "toggle";
  label: string;
  field: Field<T>;
}

export interface ChoiceField<T> extends RowBase<T> {
  kind: "choice";
  field: Field<T>;
  options: readonly SegmentOption<string>[];
  small?: boolean;
  /** The key shown as chosen, when the stored value needs reading first. */
  read?: (value: T) => string;
}

export interface SwatchField<T> extends RowBase<T> {
  kind: "swatch";
  label: string;
  field: Field<T>;
  colors: readonly string[];
  /** The colour shown while the field holds none of its own. */
  shown?: (value: T) => unknown;
}

/** A labelled drop-down, for a choice with too many options to sit side by side. */
export interface SelectField<T> extends RowBase<T> {
  kind: "select";
  label: string;
  field: Field<T>;
  options: readonly SegmentOption<string>[];
}

/** A row of its own kind (a tile grid, a cell picker) kept in the table's order. */
export interface CustomRow<T> extends RowBase<T> {
  kind: "custom";
  key: string;
  render: (value: T, onPatch: (patch: Partial<T>) => void) => ReactNode;
}

export type FieldRow<T> = SliderField<T> | ToggleField<T> | ChoiceField<T> | SelectField<T> | SwatchField<T> | CustomRow<T>;

/** A stored number as a slider can show it; anything else sits at the bottom of the range. */
function numberIn(v: unknown, min: number): number {
  return typeof v === "number" && Number.isFinite(v) ? v : min;
}

export interface FieldRowsProps<T> {
  rows: readonly FieldRow<T>[];
  value: T;
  onPatch: (patch: Partial<T>) => void;
}

export function FieldRows<T extends object>({ rows, value, onPatch }: FieldRowsProps<T>): ReactNode {
  const read = (field: Field<T>): unknown => (value as Record<string, unknown>)[field];
  const send = (field: Field<T>, v: unknown) => onPatch({ [field]: v } as Partial<T>);
  return rows
    .filter((row) => !row.when || row.when(value))
    .map((row) => {
      if (row.kind === "custom") return <Fragment key={row.key}>{row.render(value, onPatch)}</Fragment>;
      const key = `${row.kind}:${row.field}:${row.label ?? ""}`;
      switch (row.kind) {
        case "slider":
          return (
            <SliderRow
              key={key}
              label={row.label}
              hint={row.hint}
              min={row.min}
              max={row.max}
              step={row.step}
              value={numberIn(read(row.field), row.min)}
              fmt={row.fmt}
              onChange={(v) => send(row.field, v)}
            />
          );
        case "toggle":
          return (
            <ToggleRow
              key={key}
              label={row.label}
              hint={row.hint}
              on={Boolean(read(row.field))}
              onChange={(on) => send(row.field, on)}
            />
          );
        case "swatch": {
          const stored = read(row.field);
          const shown = row.shown ? row.shown(value) : stored;
          return (
            <SwatchRow
              key={key}
              label={row.label}
              hint={row.hint}
              value={shown}
              colors={row.colors}
              onChange={(c) => send(row.field, c)}
            />
          );
        }
        case "select":
          return (
            <InspectorRow key={key} label={row.label} hint={row.hint}>
              <SelectBox value={String(read(row.field))} onChange={(e) => send(row.field, e.target.value)}>
                {row.options.map((o) => (
                  <option key={o.key} value={o.key}>
                    {o.label}
                  </option>
                ))}
              </SelectBox>
            </InspectorRow>
          );
        case "choice": {
          const control = (
            <SegmentedControl
              value={row.read ? row.read(value) : String(read(row.field))}
              options={row.options}
              small={row.small}
              onChange={(k) => send(row.field, k)}
            />
          );
          return row.label ? (
            <InspectorRow key={key} label={row.label} hint={row.hint}>
              {control}
            </InspectorRow>
          ) : (
            <div key={key} className="insp-choice">
              {control}
            </div>
          );
        }
      }
    });
}

/** Segment options from [key, label] pairs, with an optional hint as third item. */
export function options(...pairs: readonly (readonly [string, string, string?])[]): SegmentOption<string>[] {
  return pairs.map(([key, label, hint]) => (hint ? { key, label, hint } : { key, label }));
}

const fontOptions: readonly SegmentOption<string>[] = fontCatalogue.map((f) => ({ key: f.key, label: f.label }));

/** The typeface drop-down of every panel that sets text in one of the catalogue's fonts. */
export function fontRow<T extends { font: string }>(): SelectField<T> {
  return { kind: "select", label: "Font", field: "font" as Field<T>, options: fontOptions };
}

/** Left, centre and right, for the panels that align text. */
export const alignOptions = [
  { key: "left", label: "Left" },
  { key: "center", label: "Centre" },
  { key: "right", label: "Right" },
] as const;

/** A share up to 1 in steps of 0.05, shown as a percentage. */
export function shareRow<T>(label: string, field: Field<T>, min = 0, when?: (value: T) => boolean): SliderField<T> {
  return { kind: "slider", label, field, min, max: 1, step: 0.05, fmt: formatPercent, when };
}
