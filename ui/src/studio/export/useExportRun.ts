// The export's state in the studio: one run at a time, its progress for the dialog, and Cancel.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ExportChoice } from "./ExportDialog";
import { progressGate } from "./progressGate";
import { idleExportState, runExport, type ExportRunDeps, type ExportRunInputs, type ExportRunState } from "./runExport";

export interface ExportRun {
  state: ExportRunState;
  /** The dialog opens on its choosing state (the last error stays until the next start). */
  open(): void;
  start(choice: ExportChoice): void;
  cancel(): void;
}

/**
 * `read` gives the editor's current values when a run starts; `onRunning` hears the run begin
 * and end in the same turn as the dialog, so the preview and the keys go idle with it. `clock`
 * (milliseconds) paces the progress shown.
 */
export function useExportRun(
  read: () => ExportRunInputs,
  deps?: ExportRunDeps,
  onRunning?: (running: boolean) => void,
  clock: () => number = () => performance.now(),
): ExportRun {
  const [state, setState] = useState<ExportRunState>(idleExportState);
  const busy = useRef(false);
  const cancelRef = useRef<ExportRunState["cancel"]>(null);
  const runningRef = useRef(onRunning);
  useEffect(() => {
    runningRef.current = onRunning;
    clockRef.current = clock;
  });
  const clockRef = useRef(clock);
  const shows = useRef(progressGate());
  const update = useCallback((patch: Partial<ExportRunState>) => {
    // A report of progress alone waits its turn; every other change shows at once.
    if (patch.running) shows.current = progressGate();
    else if (Object.keys(patch).every((k) => k === "progress" || k === "stage")) {
      if (!shows.current(patch.stage ?? "", clockRef.current())) return;
    }
    if ("cancel" in patch) cancelRef.current = patch.cancel ?? null;
    if (patch.running !== undefined) runningRef.current?.(patch.running);
    setState((s) => ({ ...s, ...patch }));
  }, []);
  const start = useCallback(
    (choice: ExportChoice) => {
      if (busy.current) return;
      busy.current = true;
      void runExport(choice, read(), update, deps).finally(() => (busy.current = false));
    },
    [read, update, deps],
  );
  const cancel = useCallback(() => {
    if (cancelRef.current) cancelRef.current.cancelled = true;
  }, []);
  const open = useCallback(() => setState((s) => ({ ...s, donePath: null, doneNote: null })), []);
  return { state, open, start, cancel };
}
