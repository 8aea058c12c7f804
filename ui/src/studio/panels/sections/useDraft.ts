import { useState } from "react";

interface Draft {
  owner: string;
  text: string;
  /** The stored value as text when the draft was last in step with it. */
  seen: string;
  /** The value the last change sent, as text. */
  sent: string | null;
}

/**
 * A field that edits its own text and stores what the text parses to at every change. Rewriting the
 * field from the stored value would undo a half-typed "4." or a fresh line; so the text is read again
 * only when another element is edited, or the stored value changes to something this field did not
 * send (an undo).
 */
export function useDraft<T>(
  owner: string,
  stored: T,
  format: (value: T) => string,
  parse: (text: string) => T,
  commit: (value: T) => void,
): [string, (text: string) => void] {
  const current = format(stored);
  const [draft, setDraft] = useState<Draft>({ owner, text: current, seen: current, sent: null });
  let shown = draft;
  if (draft.owner !== owner || (current !== draft.seen && current !== draft.sent)) {
    shown = { owner, text: current, seen: current, sent: null };
    setDraft(shown);
  } else if (current !== draft.seen) {
    shown = { ...draft, seen: current };
    setDraft(shown);
  }
  const change = (text: string) => {
    const value = parse(text);
    const sent = format(value);
    setDraft((d) => ({ ...d, text, sent }));
    commit(value);
  };
  return [shown.text, change];
}
