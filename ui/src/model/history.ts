// The undo history: snapshots are the sorted-key JSON text of a whole project.
// Every operation returns a new value and leaves its argument as it was.

export interface UndoHistory {
  readonly stack: readonly string[];
  /** The current snapshot; −1 when the history is empty. */
  readonly index: number;
}

export interface HistoryStep {
  history: UndoHistory;
  snapshot: string | null;
}

export const maxHistoryEntries = 200;

export function emptyHistory(): UndoHistory {
  return { stack: [], index: -1 };
}

export function startHistory(snapshot: string): UndoHistory {
  return { stack: [snapshot], index: 0 };
}

export function pushHistory(history: UndoHistory, snapshot: string): UndoHistory {
  if (history.index >= 0 && history.stack[history.index] === snapshot) return history;
  const kept = history.stack.slice(0, history.index + 1);
  kept.push(snapshot);
  const stack = kept.length > maxHistoryEntries ? kept.slice(kept.length - maxHistoryEntries) : kept;
  return { stack, index: stack.length - 1 };
}

/** The current snapshot replaced in place: the same steps, no new one. */
export function amendHistory(history: UndoHistory, snapshot: string): UndoHistory {
  if (history.index < 0) return startHistory(snapshot);
  if (history.stack[history.index] === snapshot) return history;
  const stack = history.stack.slice();
  stack[history.index] = snapshot;
  return { stack, index: history.index };
}

export function canUndo(history: UndoHistory): boolean {
  return history.index > 0;
}

export function canRedo(history: UndoHistory): boolean {
  return history.index >= 0 && history.index < history.stack.length - 1;
}

export function undoStep(history: UndoHistory): HistoryStep {
  if (!canUndo(history)) return { history, snapshot: null };
  const index = history.index - 1;
  return { history: { stack: history.stack, index }, snapshot: history.stack[index] };
}

export function redoStep(history: UndoHistory): HistoryStep {
  if (!canRedo(history)) return { history, snapshot: null };
  const index = history.index + 1;
  return { history: { stack: history.stack, index }, snapshot: history.stack[index] };
}
