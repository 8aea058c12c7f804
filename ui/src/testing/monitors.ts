import type { MonitorEntry } from "../bridge/types";

// A 1920 × 1080 monitor at (x, y) whose work area leaves 40 pixels at the bottom for a panel.
export function monitorEntry(index: number, x: number, y: number, extra: Partial<MonitorEntry> = {}): MonitorEntry {
  return {
    index,
    name: `Display ${index}`,
    x,
    y,
    width: 1920,
    height: 1080,
    workX: x,
    workY: y,
    workWidth: 1920,
    workHeight: 1040,
    isPrimary: false,
    ...extra,
  };
}
