import type { OverlayWindow, WindowLayer } from "../bridge/overlays";
import type { WindowCreationOptions } from "../framework/window";

// A window layer for tests: it writes down every step, in order, fails the steps it is told to,
// and lets the test close a window as its page or the user would.
export class FakeLayer implements WindowLayer {
  steps: string[] = [];
  open = new Set<string>();
  failing = new Set<string>();
  creationError: unknown = null;
  private destroyed = new Map<string, Array<(payload: unknown) => void>>();

  private async step(name: string): Promise<null> {
    this.steps.push(name);
    if (this.failing.has(name)) throw `${name} refused`;
    return null;
  }

  private window(label: string): OverlayWindow {
    return {
      label,
      once: (name, handler) => {
        if (name === "destroyed") {
          this.destroyed.set(label, [...(this.destroyed.get(label) ?? []), handler]);
          return;
        }
        // The program reports the outcome after the creation call has returned.
        const failed = this.creationError !== null;
        if ((name === "created") !== failed) {
          queueMicrotask(() => {
            if (!failed) this.open.add(label);
            handler(failed ? this.creationError : null);
          });
        }
      },
      close: async () => {
        this.open.delete(label);
        return this.step(`close ${label}`);
      },
      show: () => this.step(`show ${label}`),
      setFocus: () => this.step(`focus ${label}`),
      setPosition: (p, unit) => this.step(`position ${label} ${p.x},${p.y} ${unit}`),
      setSize: (s, unit) => this.step(`size ${label} ${s.width}x${s.height} ${unit}`),
      setIgnoreCursorEvents: (value) => this.step(`ignore cursor ${label} ${value}`),
    };
  }

  /** The window goes away by itself; its destroyed notices fire. */
  destroy(label: string): void {
    this.open.delete(label);
    const handlers = this.destroyed.get(label) ?? [];
    this.destroyed.delete(label);
    handlers.forEach((handler) => handler({ label }));
  }

  async find(label: string) {
    return this.open.has(label) ? this.window(label) : null;
  }
  create(label: string, options: WindowCreationOptions) {
    this.steps.push(`create ${label} ${JSON.stringify(options)}`);
    return this.window(label);
  }
  async exclude(label: string) {
    await this.step(`exclude ${label}`);
  }
}
