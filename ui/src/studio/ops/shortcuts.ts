// The studio's keyboard shortcuts as a function of one key-down event.

export type FocusKind = "input" | "textarea" | "editable" | "other";

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  focus: FocusKind;
  exporting: boolean;
}

export type ShortcutAction =
  | { kind: "undo" }
  | { kind: "redo" }
  | { kind: "togglePlay" }
  | { kind: "delete" }
  | { kind: "escape" }
  /** Moves the playhead n frames. */
  | { kind: "step"; frames: number }
  /** Moves the selected block n frames, or the playhead when none is selected. */
  | { kind: "nudge"; frames: number }
  | { kind: "start" }
  | { kind: "end" };

export interface Shortcut {
  action: ShortcutAction;
  /** Whether the browser's own handling of the key is to be stopped. */
  preventDefault: boolean;
}

/** Where the key goes; typing in a field or editable content is never a shortcut. */
export function focusKind(target: EventTarget | null): FocusKind {
  const el = target as (Partial<HTMLElement> & { tagName?: string }) | null;
  if (!el || typeof el.tagName !== "string") return "other";
  if (el.tagName === "INPUT") return "input";
  if (el.tagName === "TEXTAREA") return "textarea";
  return el.isContentEditable ? "editable" : "other";
}

const shortcut = (action: ShortcutAction, preventDefault: boolean): Shortcut => ({ action, preventDefault });

export function shortcutFor(press: KeyPress): Shortcut | null {
  if (press.exporting || press.focus !== "other") return null;
  const command = press.ctrlKey || press.metaKey;
  if (command) {
    // By the character, so that undo sits on the key marked Z whatever the layout.
    const key = press.key.toLowerCase();
    if (key === "z") return press.shiftKey ? shortcut({ kind: "redo" }, false) : shortcut({ kind: "undo" }, true);
    if (key === "y") return shortcut({ kind: "redo" }, false);
    return null;
  }
  switch (press.code) {
    case "Space":
      return shortcut({ kind: "togglePlay" }, true);
    case "Delete":
    case "Backspace":
      return shortcut({ kind: "delete" }, false);
    case "Escape":
      return shortcut({ kind: "escape" }, false);
    case "ArrowRight":
    case "ArrowLeft": {
      const frames = (press.code === "ArrowRight" ? 1 : -1) * (press.shiftKey ? 10 : 1);
      return shortcut(press.altKey ? { kind: "nudge", frames } : { kind: "step", frames }, true);
    }
    case "Home":
      return shortcut({ kind: "start" }, true);
    case "End":
      return shortcut({ kind: "end" }, true);
    default:
      return null;
  }
}
