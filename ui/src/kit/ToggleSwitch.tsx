import type { MouseEventHandler } from "react";

export interface ToggleSwitchProps {
  on: boolean;
  onClick?: MouseEventHandler<HTMLButtonElement>;
  title?: string;
}

export function ToggleSwitch({ on, onClick, title }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      className={on ? "toggle on" : "toggle"}
      title={title}
      onClick={onClick}
    />
  );
}
