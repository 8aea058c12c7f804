// The one window key-down listener of the studio.
import { useEffect, useRef } from "react";
import { focusKind, shortcutFor, type ShortcutAction } from "./shortcuts";

/** Calls `onAction` for every shortcut pressed while the studio is open; none while `exporting`. */
export function useShortcuts(onAction: (action: ShortcutAction) => void, exporting: boolean): void {
  // The listener stays installed; it reads the newest handler and export flag.
  const latest = useRef({ onAction, exporting });
  useEffect(() => {
    latest.current = { onAction, exporting };
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const found = shortcutFor({
        key: event.key,
        code: event.code,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        shiftKey: event.shiftKey,
        altKey: event.altKey,
        focus: focusKind(event.target),
        exporting: latest.current.exporting,
      });
      if (!found) return;
      if (found.preventDefault) event.preventDefault();
      latest.current.onAction(found.action);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
