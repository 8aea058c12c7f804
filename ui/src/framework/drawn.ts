import { invoke } from "./ipc";

// A window that is shown cut to nothing (see bridge/overlays) is revealed by its own page once it
// has drawn what it shows: its first frames would otherwise show an undrawn surface, which is
// black on a desktop without a compositing manager.

/** Resolves once the page's present look has been drawn into a frame the window shows. */
export function drawn(frame: (callback: () => void) => unknown = requestAnimationFrame): Promise<void> {
  // The first callback runs before the frame with the present look is made; by the second that
  // frame has been handed to the window.
  return new Promise((resolve) => void frame(() => void frame(() => resolve())));
}

// The program holds a hidden start-up window's page back until a page has painted, so that it
// takes nothing from the visible window's start; this says so (it loads them a little later
// all the same).
export const PAGE_PAINTED = "page:painted";

export function tellPainted(): Promise<void> {
  return invoke(PAGE_PAINTED).then(
    () => undefined,
    () => undefined,
  );
}
