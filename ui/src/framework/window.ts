import { invoke } from "./ipc";
import { listen, type UnlistenFn } from "./events";
import { runtime } from "./runtime";
import type { ShapePiece } from "../base/windowShape";

// The page's windows: its own (`currentWindow`) and the web-view windows it opens by label.
// Sizes and positions with `physical` are in physical pixels, otherwise logical ones.

export interface WindowCreationOptions {
  url?: string;
  title?: string;
  width?: number;
  height?: number;
  minWidth?: number;
  minHeight?: number;
  x?: number;
  y?: number;
  center?: boolean;
  visible?: boolean;
  decorations?: boolean;
  transparent?: boolean;
  shadow?: boolean;
  skipTaskbar?: boolean;
  alwaysOnTop?: boolean;
  resizable?: boolean;
  focus?: boolean;
}

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  x: number;
  y: number;
}

type Unit = "logical" | "physical";

export class AppWindow {
  constructor(readonly label: string) {}

  private call<T = null>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`window:${command}`, { label: this.label, ...args });
  }

  close(): Promise<null> {
    return this.call("close");
  }
  destroy(): Promise<null> {
    return this.call("destroy");
  }
  show(): Promise<null> {
    return this.call("show");
  }
  hide(): Promise<null> {
    return this.call("hide");
  }
  minimize(): Promise<null> {
    return this.call("minimize");
  }
  unminimize(): Promise<null> {
    return this.call("unminimize");
  }
  maximize(): Promise<null> {
    return this.call("maximize");
  }
  unmaximize(): Promise<null> {
    return this.call("unmaximize");
  }
  toggleMaximize(): Promise<null> {
    return this.call("toggle_maximize");
  }
  isMaximized(): Promise<boolean> {
    return this.call<boolean>("is_maximized");
  }
  isVisible(): Promise<boolean> {
    return this.call<boolean>("is_visible");
  }
  scaleFactor(): Promise<number> {
    return this.call<number>("scale_factor");
  }
  outerPosition(): Promise<Position> {
    return this.call<Position>("position");
  }
  outerSize(): Promise<Size> {
    return this.call<Size>("size");
  }
  center(): Promise<null> {
    return this.call("center");
  }
  setFocus(): Promise<null> {
    return this.call("set_focus");
  }
  setAlwaysOnTop(value: boolean): Promise<null> {
    return this.call("set_always_on_top", { value });
  }
  setIgnoreCursorEvents(value: boolean): Promise<null> {
    return this.call("set_ignore_cursor_events", { value });
  }
  setSize(size: Size, unit: Unit = "logical"): Promise<null> {
    return this.call("set_size", { width: size.width, height: size.height, unit });
  }
  setPosition(position: Position, unit: Unit = "logical"): Promise<null> {
    return this.call("set_position", { x: position.x, y: position.y, unit });
  }
  /** Cuts the window down to the pieces (CSS pixels), or with null gives it back whole. */
  setShape(shape: readonly ShapePiece[] | null): Promise<null> {
    return this.call("set_shape", { shape });
  }
  startDragging(): Promise<null> {
    return this.call("start_dragging");
  }

  // Called after the window's size or maximised state changed.
  onResized(handler: () => void): Promise<UnlistenFn> {
    return listen<{ label: string }>("window://resized", (event) => {
      if (event.payload?.label === this.label) handler();
    });
  }
}

// A web-view window opened by this page (or found by its label).
export class WebviewWindow extends AppWindow {
  private readonly waiting = new Map<"created" | "error", Array<(payload: unknown) => void>>();
  private outcome: { name: "created" | "error"; value: unknown } | null = null;

  // Creates the window; the outcome arrives as once("created") or once("error").
  constructor(label: string, options: WindowCreationOptions = {}, create = true) {
    super(label);
    if (create) void this.create(options);
  }

  // The program answers the creation call once the window exists or could not be made, so the
  // answer is the outcome: no notice to miss, and a lost connection fails it too.
  private async create(options: WindowCreationOptions): Promise<void> {
    try {
      await invoke("webview:create", { label: this.label, options });
      this.settle("created", null);
    } catch (error) {
      this.settle("error", error);
    }
  }

  private settle(name: "created" | "error", value: unknown): void {
    this.outcome = { name, value };
    const handlers = this.waiting.get(name) ?? [];
    this.waiting.clear();
    for (const handler of handlers) handler(value);
  }

  // One-shot notifications: "created", "error" (with the failure's text) and "destroyed". A
  // handler added after the outcome is called with it.
  once(name: "created" | "error" | "destroyed", handler: (payload: unknown) => void): void {
    if (name === "destroyed") {
      let unlisten: UnlistenFn | null = null;
      listen<{ label: string }>("window://destroyed", (message) => {
        if (message.payload?.label !== this.label) return;
        unlisten?.();
        unlisten = () => undefined;
        handler(message.payload);
      }).then(
        (stop) => {
          if (unlisten) stop();
          else unlisten = stop;
        },
        () => undefined,
      );
      return;
    }
    const outcome = this.outcome;
    if (outcome) {
      if (outcome.name === name) queueMicrotask(() => handler(outcome.value));
      return;
    }
    const handlers = this.waiting.get(name) ?? [];
    handlers.push(handler);
    this.waiting.set(name, handlers);
  }

  // The window with that label, or null when there is none.
  static async getByLabel(label: string): Promise<WebviewWindow | null> {
    const labels = await invoke<string[]>("webview:list");
    return labels.includes(label) ? new WebviewWindow(label, {}, false) : null;
  }
}

let current: AppWindow | null = null;

export function currentWindow(): AppWindow {
  if (!current) current = new AppWindow(runtime()?.label ?? "main");
  return current;
}
