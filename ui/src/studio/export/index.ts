// The export dialog and the studio's export run.
export { ExportDialog, type ExportChoice, type ExportDialogProps } from "./ExportDialog";
export {
  EXPORT_PREFS_KEY,
  loadExportPrefs,
  qualityHints,
  sharpenAmounts,
  storeExportPrefs,
  type ExportPrefs,
  type ResolutionChoice,
} from "./prefs";
export {
  defaultExportName,
  idleExportState,
  insertMediaPreparer,
  pageExportRunDeps,
  revealExport,
  runExport,
  SLOWER_PATH_NOTE,
  type ExportMediaCache,
  type ExportRunDeps,
  type ExportRunInputs,
  type ExportRunState,
} from "./runExport";
export { useExportRun, type ExportRun } from "./useExportRun";
export {
  codecLabel,
  ENGINE_ENDED_EVENT,
  ENGINE_PROGRESS_EVENT,
  engineName,
  exportEngine,
  type EngineEnded,
  type EngineJob,
  type EngineOutcome,
  type EngineProgress,
  type EngineResult,
  type EngineTransport,
  type ExportEngine,
} from "./engine";
export { receiveTrack, sendInputs, sendTrack, type SentInputs, type SentLayer, type SentTrack } from "./sent";
