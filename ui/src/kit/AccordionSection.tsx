import type { KeyboardEvent, MouseEvent, ReactNode } from "react";
import { IconChevronDown, IconClose, IconPlus } from "./icons";

export interface AccordionSectionProps {
  title: string;
  hint?: string;
  count?: number;
  open: boolean;
  onToggle: () => void;
  onAdd?: () => void;
  onRemove?: () => void;
  glyph?: ReactNode;
  children?: ReactNode;
}

/** A collapsible inspector section; its body exists only while open. */
export function AccordionSection({
  title,
  hint,
  count = 0,
  open,
  onToggle,
  onAdd,
  onRemove,
  glyph,
  children,
}: AccordionSectionProps) {
  // An empty, closed section that can only add: opening it alone would show nothing, so the head adds too.
  const headClick = () => {
    if (onAdd && !onRemove && count === 0 && !open) onAdd();
    onToggle();
  };
  const onHeadKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget) return;
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      headClick();
    }
  };
  const add = (e: MouseEvent) => {
    e.stopPropagation();
    onAdd?.();
    if (!open) onToggle();
  };
  const remove = (e: MouseEvent) => {
    e.stopPropagation();
    onRemove?.();
  };
  const name = title.toLowerCase();
  return (
    <div className={open ? "acc open" : "acc"}>
      <div
        className={hint ? "acc-head tip tip-left" : "acc-head"}
        data-tip={hint || undefined}
        role="button"
        tabIndex={0}
        aria-expanded={open}
        onClick={headClick}
        onKeyDown={onHeadKey}
      >
        <span className="acc-glyph">{glyph}</span>
        <span className="acc-name">{title}</span>
        {count > 0 ? <span className="acc-count">{count}</span> : null}
        {onRemove ? (
          <button type="button" className="acc-add acc-remove" title={`Remove ${name}`} onClick={remove}>
            <IconClose size={16} />
          </button>
        ) : onAdd ? (
          <button type="button" className="acc-add" title={`Add ${name}`} onClick={add}>
            <IconPlus size={16} />
          </button>
        ) : null}
        <span className="acc-chev">
          <IconChevronDown size={16} />
        </span>
      </div>
      {open ? <div className="acc-body">{children}</div> : null}
    </div>
  );
}
