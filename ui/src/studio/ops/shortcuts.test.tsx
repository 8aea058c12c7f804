// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { focusKind, shortcutFor, useShortcuts, type FocusKind, type KeyPress, type ShortcutAction } from ".";

type Mods = "" | "ctrl" | "cmd" | "shift" | "alt" | "ctrl+shift" | "cmd+shift" | "alt+shift" | "ctrl+alt";

function keyPress(key: string, code: string, mods: Mods = "", focus: FocusKind = "other", exporting = false): KeyPress {
  const has = (m: string) => mods.split("+").includes(m);
  return { key, code, ctrlKey: has("ctrl"), metaKey: has("cmd"), shiftKey: has("shift"), altKey: has("alt"), focus, exporting };
}

// key, code, modifiers → action and whether the browser's default is stopped (null: not a shortcut).
const table: [string, string, Mods, ShortcutAction | null, boolean?][] = [
  ["z", "KeyZ", "ctrl", { kind: "undo" }, true],
  ["z", "KeyZ", "cmd", { kind: "undo" }, true],
  ["Z", "KeyZ", "ctrl", { kind: "undo" }, true],
  ["z", "KeyW", "ctrl", { kind: "undo" }, true],
  ["w", "KeyZ", "ctrl", null],
  ["Z", "KeyZ", "ctrl+shift", { kind: "redo" }, false],
  ["Z", "KeyZ", "cmd+shift", { kind: "redo" }, false],
  ["y", "KeyY", "ctrl", { kind: "redo" }, false],
  ["y", "KeyZ", "ctrl", { kind: "redo" }, false],
  ["z", "KeyZ", "", null],
  [" ", "Space", "", { kind: "togglePlay" }, true],
  [" ", "Space", "shift", { kind: "togglePlay" }, true],
  [" ", "Space", "ctrl", null],
  ["Delete", "Delete", "", { kind: "delete" }, false],
  ["Backspace", "Backspace", "", { kind: "delete" }, false],
  ["Backspace", "Backspace", "cmd", null],
  ["Escape", "Escape", "", { kind: "escape" }, false],
  ["ArrowRight", "ArrowRight", "", { kind: "step", frames: 1 }, true],
  ["ArrowLeft", "ArrowLeft", "", { kind: "step", frames: -1 }, true],
  ["ArrowRight", "ArrowRight", "shift", { kind: "step", frames: 10 }, true],
  ["ArrowLeft", "ArrowLeft", "shift", { kind: "step", frames: -10 }, true],
  ["ArrowRight", "ArrowRight", "alt", { kind: "nudge", frames: 1 }, true],
  ["ArrowLeft", "ArrowLeft", "alt+shift", { kind: "nudge", frames: -10 }, true],
  ["ArrowRight", "ArrowRight", "ctrl", null],
  ["ArrowLeft", "ArrowLeft", "ctrl+alt", null],
  ["Home", "Home", "", { kind: "start" }, true],
  ["End", "End", "", { kind: "end" }, true],
  ["End", "End", "cmd", null],
  ["a", "KeyA", "", null],
  ["ArrowUp", "ArrowUp", "", null],
];

describe("shortcuts", () => {
  it.each(table)("%j on %s with %j", (key, code, mods, action, prevent) => {
    const found = shortcutFor(keyPress(key, code, mods));
    expect(found).toEqual(action === null ? null : { action, preventDefault: prevent });
  });

  it.each(table.filter((row) => row[3] !== null))(
    "%j on %s with %j is ignored in a field, in editable content and during an export",
    (key, code, mods) => {
      for (const focus of ["input", "textarea", "editable"] as const)
        expect(shortcutFor(keyPress(key, code, mods, focus))).toBeNull();
      expect(shortcutFor(keyPress(key, code, mods, "other", true))).toBeNull();
    },
  );

  it("tells fields and editable content from the rest of the page", () => {
    const editable = document.createElement("div");
    editable.contentEditable = "true";
    // jsdom does not compute isContentEditable; the browser does.
    Object.defineProperty(editable, "isContentEditable", { value: true });
    expect([
      focusKind(document.createElement("input")),
      focusKind(document.createElement("textarea")),
      focusKind(editable),
      focusKind(document.createElement("button")),
      focusKind(window),
      focusKind(null),
    ]).toEqual(["input", "textarea", "editable", "other", "other", "other"]);
  });
});

function Studio({ onAction, exporting }: { onAction: (a: ShortcutAction) => void; exporting: boolean }) {
  useShortcuts(onAction, exporting);
  return <input aria-label="name" />;
}

describe("the key-down listener", () => {
  afterEach(cleanup);

  it("hands shortcuts to the newest handler, stops the browser's default where asked, and goes with the view", () => {
    const first = vi.fn();
    const second = vi.fn();
    const view = render(<Studio onAction={first} exporting={false} />);
    const space = new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true, cancelable: true });
    window.dispatchEvent(space);
    expect(first).toHaveBeenCalledWith({ kind: "togglePlay" });
    expect(space.defaultPrevented).toBe(true);

    view.rerender(<Studio onAction={second} exporting={false} />);
    const del = new KeyboardEvent("keydown", { key: "Delete", code: "Delete", bubbles: true, cancelable: true });
    document.body.dispatchEvent(del);
    expect(second).toHaveBeenCalledWith({ kind: "delete" });
    expect(del.defaultPrevented).toBe(false);
    expect(first).toHaveBeenCalledTimes(1);

    // A space typed in the name field stays a space.
    const field = view.getByLabelText("name");
    const typed = new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true, cancelable: true });
    field.dispatchEvent(typed);
    expect(typed.defaultPrevented).toBe(false);

    view.rerender(<Studio onAction={second} exporting={true} />);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Home", code: "Home" }));
    expect(second).toHaveBeenCalledTimes(1);

    view.unmount();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Home", code: "Home" }));
    expect(second).toHaveBeenCalledTimes(1);
  });
});
