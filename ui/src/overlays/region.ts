import type { Region } from "../bridge/types";

// The picker works in CSS pixels of its own window; the launcher wants physical pixels
// relative to the window's top-left corner, which sits on the monitor's.

export interface Drag {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** The dragged rectangle in CSS pixels, whichever way the drag went. */
export function dragRect(drag: Drag): Region {
  return {
    x: Math.min(drag.x0, drag.x1),
    y: Math.min(drag.y0, drag.y1),
    width: Math.abs(drag.x1 - drag.x0),
    height: Math.abs(drag.y1 - drag.y0),
  };
}

export function physicalRegion(drag: Drag, ratio: number): Region {
  const rect = dragRect(drag);
  return {
    x: Math.round(rect.x * ratio),
    y: Math.round(rect.y * ratio),
    width: Math.round(rect.width * ratio),
    height: Math.round(rect.height * ratio),
  };
}
