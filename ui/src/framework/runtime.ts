// What the shell injects into every page before it runs: the window's label and the address of
// the program's loopback server; the export engine's page also gets its run's token.
export interface Runtime {
  label: string;
  origin: string;
  run?: string;
}

declare global {
  interface Window {
    __PELKO_RUNTIME__?: Runtime;
  }
}

export function runtime(): Runtime | null {
  const injected = typeof window === "undefined" ? undefined : window.__PELKO_RUNTIME__;
  if (!injected || typeof injected.label !== "string" || typeof injected.origin !== "string") return null;
  return injected;
}

// Whether the page runs inside the desktop program (the injected bridge is present).
export function isDesktopApp(): boolean {
  return runtime() !== null;
}
