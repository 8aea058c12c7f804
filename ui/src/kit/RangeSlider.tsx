import type { CSSProperties, InputHTMLAttributes } from "react";
import { rowName, useRowLabel } from "./rowLabel";

export type RangeSliderProps = Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "min" | "max"> & {
  value: number;
  min?: number;
  max?: number;
};

/** The filled share of the track as a CSS length, for the track's two-colour gradient. */
export function sliderFill(value: number, min: number, max: number): string {
  if (!(max > min)) return "0%";
  const share = ((value - min) / (max - min)) * 100;
  const clamped = Number.isFinite(share) ? Math.min(100, Math.max(0, share)) : 0;
  return clamped.toFixed(2) + "%";
}

export function RangeSlider({ value, min = 0, max = 1, className, style, ...rest }: RangeSliderProps) {
  const fill = { "--fill": sliderFill(value, min, max) } as CSSProperties;
  const row = useRowLabel();
  return (
    <input
      {...rowName(row, !!(rest["aria-label"] || rest["aria-labelledby"]))}
      {...rest}
      type="range"
      min={min}
      max={max}
      value={value}
      className={className ? `sld ${className}` : "sld"}
      style={{ ...style, ...fill }}
    />
  );
}
