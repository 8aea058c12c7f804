import { useRef, type PointerEvent as ReactPointerEvent } from "react";
import { useWindowDrag } from "../timeline/windowDrag";
import "./overlays.css";

export interface FocusOverlayProps {
  /** Fractions of the preview. */
  cx: number;
  cy: number;
  onChange(x: number, y: number): void;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** The fractions of the element's box under a pointer, each kept within [0, 1]. */
export function pointerFraction(el: HTMLElement | null, e: { clientX: number; clientY: number }): { x: number; y: number } {
  const r = el?.getBoundingClientRect();
  if (!r || r.width <= 0 || r.height <= 0) return { x: 0.5, y: 0.5 };
  return { x: clamp01((e.clientX - r.left) / r.width), y: clamp01((e.clientY - r.top) / r.height) };
}

export function FocusOverlay({ cx, cy, onChange }: FocusOverlayProps) {
  const root = useRef<HTMLDivElement>(null);
  const drag = useWindowDrag();

  const down = (e: ReactPointerEvent) => {
    e.preventDefault();
    const report = (ev: { clientX: number; clientY: number }) => {
      const p = pointerFraction(root.current, ev);
      onChange(p.x, p.y);
    };
    report(e);
    drag.start({ move: report });
  };

  const left = `${cx * 100}%`;
  const top = `${cy * 100}%`;
  return (
    <div ref={root} className="focus-overlay" onPointerDown={down}>
      <div className="focus-rule v" style={{ left }} />
      <div className="focus-rule h" style={{ top }} />
      <div className="focus-dot" style={{ left, top }}>
        <span className="focus-ring" />
      </div>
      <div className="focus-hint">Click or drag to place the zoom target</div>
    </div>
  );
}
