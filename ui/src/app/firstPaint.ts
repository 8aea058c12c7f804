import { isDesktopApp } from "../framework/runtime";
import { PAGE_PAINTED, tellPainted } from "../framework/drawn";

// A hidden start-up window's page waits for a page to have painted: this page's first contentful
// paint says so.
export { PAGE_PAINTED };

export function reportFirstPaint(): void {
  if (!isDesktopApp() || typeof PerformanceObserver === "undefined") return;
  if (!PerformanceObserver.supportedEntryTypes?.includes("paint")) return;
  const observer = new PerformanceObserver((list) => {
    if (list.getEntriesByName("first-contentful-paint").length === 0) return;
    observer.disconnect();
    void tellPainted();
  });
  observer.observe({ type: "paint", buffered: true });
}
