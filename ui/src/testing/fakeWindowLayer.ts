import type { OverlayWindow, WindowLayer } from "../bridge/overlays";
import type { WindowCreationOptions } from "../framework/window";

type Notice = "created" | "error" | "destroyed";
type Handler = (payload: unknown) => void;

// A window layer for tests: it writes down every step, in order, fails the steps it is told to,
// and lets the test close a window as its page or the user would. Like the program's windows it
// keeps every notice handler until its notice fires.
export class FakeLayer implements WindowLayer {
  steps: string[] = [];
  open = new Set<string>();
  failing = new Set<string>();
  creationError: unknown = null;
  /** The windows' scale factor. */
  scale = 1;
  /** Labels whose creation is never reported until the test calls `report`. */
  unanswered = new Set<string>();
  private handlers = new Map<string, Map<Notice, Handler[]>>();

  private async step(name: string): Promise<null> {
    this.steps.push(name);
    if (this.failing.has(name)) throw `${name} refused`;
    return null;
  }

  private notify(label: string, name: Notice, payload: unknown): void {
    const byName = this.handlers.get(label);
    const handlers = byName?.get(name) ?? [];
    byName?.delete(name);
    // A creation has one outcome: the handlers of the other one are let go too.
    if (name !== "destroyed") byName?.delete(name === "created" ? "error" : "created");
    handlers.forEach((handler) => handler(payload));
  }

  private window(label: string): OverlayWindow {
    return {
      label,
      once: (name, handler) => {
        const byName = this.handlers.get(label) ?? new Map<Notice, Handler[]>();
        byName.set(name, [...(byName.get(name) ?? []), handler]);
        this.handlers.set(label, byName);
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
      scaleFactor: async () => this.scale,
      setShape: (shape) => this.step(`shape ${label} ${JSON.stringify(shape)}`),
    };
  }

  /** The program reports the creation: made, or `creationError` when that is set. */
  report(label: string): void {
    const failed = this.creationError !== null;
    if (!failed) this.open.add(label);
    this.notify(label, failed ? "error" : "created", failed ? this.creationError : null);
  }

  /** The window goes away by itself; its destroyed notices fire. */
  destroy(label: string): void {
    this.open.delete(label);
    this.notify(label, "destroyed", { label });
  }

  async find(label: string) {
    return this.open.has(label) ? this.window(label) : null;
  }
  create(label: string, options: WindowCreationOptions) {
    this.steps.push(`create ${label} ${JSON.stringify(options)}`);
    // The outcome comes after the creation call has returned.
    if (!this.unanswered.has(label)) queueMicrotask(() => this.report(label));
    return this.window(label);
  }
  async exclude(label: string) {
    await this.step(`exclude ${label}`);
  }
}

// The window events as a page sees them: every listener stays until it is removed or, for
// `once`, until its first event.
export class FakeEvents {
  private listeners = new Map<string, Set<Handler>>();

  private add(event: string, handler: Handler): () => void {
    const set = this.listeners.get(event) ?? new Set<Handler>();
    set.add(handler);
    this.listeners.set(event, set);
    return () => void set.delete(handler);
  }

  async listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
    return this.add(event, handler as Handler);
  }

  async once<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
    const stop = this.add(event, (payload) => {
      stop();
      handler(payload as T);
    });
    return stop;
  }

  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  /** How many listeners the event has. */
  count(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }
}
