import { invoke } from "../framework/ipc";
import { isDesktopApp } from "../framework/runtime";

// The program holds a hidden start-up window's page back until a page has painted, so that it
// takes nothing from the visible window's start; this page's first contentful paint says so.
export const PAGE_PAINTED = "page:painted";

export function reportFirstPaint(): void {
  if (!isDesktopApp() || typeof PerformanceObserver === "undefined") return;
  if (!PerformanceObserver.supportedEntryTypes?.includes("paint")) return;
  const observer = new PerformanceObserver((list) => {
    if (list.getEntriesByName("first-contentful-paint").length === 0) return;
    observer.disconnect();
    // Without the word the program loads the held pages a little later all the same.
    invoke(PAGE_PAINTED).catch(() => undefined);
  });
  observer.observe({ type: "paint", buffered: true });
}
