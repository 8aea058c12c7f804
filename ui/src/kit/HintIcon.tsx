import type { ReactNode } from "react";
import { IconInfo } from "./icons";

export type TipSide = "left" | "right" | "top" | "bottom";

export interface HintIconProps {
  text: string;
  side?: TipSide;
}

/** An info mark whose text shows in the page's shared tooltip. */
export function HintIcon({ text, side = "left" }: HintIconProps) {
  return (
    <span className={`hint-i tip tip-${side}`} data-tip={text} aria-label={text} role="img">
      <IconInfo size={16} />
    </span>
  );
}

export interface LabelRowProps {
  children?: ReactNode;
  hint?: string;
}

export function LabelRow({ children, hint }: LabelRowProps) {
  return (
    <span className="label label-row">
      {children}
      {hint ? <HintIcon text={hint} /> : null}
    </span>
  );
}
