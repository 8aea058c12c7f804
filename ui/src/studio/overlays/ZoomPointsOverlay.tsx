import { useRef, type PointerEvent as ReactPointerEvent } from "react";
import { maxZoomKeys, type ZoomKey } from "../../model/elements/zoom";
import { useWindowDrag } from "../timeline/windowDrag";
import { pointerFraction } from "./FocusOverlay";
import { addZoomKey, moveZoomKey, removeZoomKey } from "./geometry";
import "./overlays.css";

export interface ZoomPointsOverlayProps {
  keys: readonly ZoomKey[];
  selected: number;
  onSelect(index: number): void;
  onChange(keys: ZoomKey[]): void;
}

export function ZoomPointsOverlay({ keys, selected, onSelect, onChange }: ZoomPointsOverlayProps) {
  const root = useRef<HTMLDivElement>(null);
  const drag = useWindowDrag();
  // A dragged point follows the newest list, which the editor hands back after every move.
  const latest = useRef(keys);
  latest.current = keys;

  const backgroundDown = (e: ReactPointerEvent) => {
    e.preventDefault();
    const p = pointerFraction(root.current, e);
    const added = addZoomKey(keys, selected, p.x, p.y);
    if (!added) return;
    onChange(added.keys);
    onSelect(added.selected);
  };

  const dotDown = (e: ReactPointerEvent, index: number) => {
    e.stopPropagation();
    e.preventDefault();
    if (e.altKey) {
      const removed = removeZoomKey(keys, index);
      if (removed) {
        onChange(removed.keys);
        onSelect(removed.selected);
        return;
      }
    }
    onSelect(index);
    drag.start({
      move: (ev) => {
        const p = pointerFraction(root.current, ev);
        onChange(moveZoomKey(latest.current, index, p.x, p.y));
      },
    });
  };

  return (
    <div ref={root} className="zp-overlay" onPointerDown={backgroundDown}>
      {keys.map((k, i) => (
        <div
          key={i}
          className={i === selected ? "zp-dot active" : "zp-dot"}
          style={{ left: `${k.cx * 100}%`, top: `${k.cy * 100}%` }}
          onPointerDown={(e) => dotDown(e, i)}
        >
          {i + 1}
        </div>
      ))}
      <div className="zp-hint">
        {keys.length}/{maxZoomKeys} points · drag · click to add · Alt-click to remove
      </div>
    </div>
  );
}
