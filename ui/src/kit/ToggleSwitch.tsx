import type { MouseEventHandler } from "react";
import { rowName, useRowLabel } from "./rowLabel";

export interface ToggleSwitchProps {
  on: boolean;
  onClick?: MouseEventHandler<HTMLButtonElement>;
  title?: string;
  "aria-label"?: string;
}

export function ToggleSwitch({ on, onClick, title, "aria-label": ariaLabel }: ToggleSwitchProps) {
  const row = useRowLabel();
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={ariaLabel}
      {...rowName(row, !!ariaLabel)}
      className={on ? "toggle on" : "toggle"}
      title={title}
      onClick={onClick}
    />
  );
}
