import type { ComponentType } from "react";
import { LauncherView } from "../launcher/LauncherView";
import { CountdownView } from "../overlays/CountdownView";
import { RecordingBorder } from "../overlays/RecordingBorder";
import { RegionPicker } from "../overlays/RegionPicker";
import { TeleprompterView } from "../teleprompter/TeleprompterView";

// Every window loads this page; the window's label picks its root view. The five overlay-like
// windows draw on a transparent page; every other label is the main window (library and studio).

export type RootKind = "launcher" | "picker" | "recborder" | "prompter" | "countdown" | "main";

export const TRANSPARENT_LABELS: readonly RootKind[] = ["launcher", "picker", "recborder", "prompter", "countdown"];

export function rootKind(label: string): RootKind {
  return (TRANSPARENT_LABELS as readonly string[]).includes(label) ? (label as RootKind) : "main";
}

// Each view plugs in here as its area is built; the main window (library and studio) stays empty
// until it is.
export const ROOT_VIEWS: Record<RootKind, ComponentType | null> = {
  launcher: LauncherView,
  picker: RegionPicker,
  recborder: RecordingBorder,
  prompter: TeleprompterView,
  countdown: CountdownView,
  main: null,
};

export function App({ label, views = ROOT_VIEWS }: { label: string; views?: Record<RootKind, ComponentType | null> }) {
  const View = views[rootKind(label)];
  return View ? <View /> : null;
}
