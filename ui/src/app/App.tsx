import { Suspense, lazy, type ComponentType } from "react";
import { RootErrorBoundary } from "./RootErrorBoundary";

// Every window loads this page; the window's label picks its root view. The five overlay-like
// windows draw on a transparent page; the export engine's page runs one export; every other label
// is the main window (library and studio).

export type RootKind = "launcher" | "picker" | "recborder" | "prompter" | "countdown" | "export" | "main";

export const TRANSPARENT_LABELS: readonly RootKind[] = ["launcher", "picker", "recborder", "prompter", "countdown"];

export function rootKind(label: string): RootKind {
  if (label === "export") return "export";
  return (TRANSPARENT_LABELS as readonly string[]).includes(label) ? (label as RootKind) : "main";
}

// Every view is its own chunk, so a small window loads only its own code.
export const ROOT_VIEWS: Record<RootKind, ComponentType | null> = {
  launcher: lazy(() => import("../launcher/LauncherView").then((m) => ({ default: m.LauncherView }))),
  picker: lazy(() => import("../overlays/RegionPicker").then((m) => ({ default: m.RegionPicker }))),
  recborder: lazy(() => import("../overlays/RecordingBorder").then((m) => ({ default: m.RecordingBorder }))),
  prompter: lazy(() => import("../teleprompter/TeleprompterView").then((m) => ({ default: m.TeleprompterView }))),
  countdown: lazy(() => import("../overlays/CountdownView").then((m) => ({ default: m.CountdownView }))),
  export: lazy(() => import("../studio/engine/ExportEngineView").then((m) => ({ default: m.ExportEngineView }))),
  main: lazy(() => import("./MainWindow").then((m) => ({ default: m.MainWindow }))),
};

export function App({ label, views = ROOT_VIEWS }: { label: string; views?: Record<RootKind, ComponentType | null> }) {
  const View = views[rootKind(label)];
  return View ? (
    // Outside the Suspense, so a view whose chunk fails to load shows its failure too.
    <RootErrorBoundary>
      <Suspense fallback={null}>
        <View />
      </Suspense>
    </RootErrorBoundary>
  ) : null;
}
