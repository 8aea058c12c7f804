import { useState } from "react";
import { programDeps, type LauncherDeps } from "./deps";
import { IdleCard } from "./IdleCard";
import { PillBar } from "./PillBar";
import { useLauncher } from "./useLauncher";

// The launcher window: the idle card where a recording is set up, and the pill while it runs.
export function LauncherView({ deps }: { deps?: LauncherDeps }) {
  const [own] = useState(() => deps ?? programDeps());
  const { state, actions, cardRef } = useLauncher(own);
  return state.recording ? (
    <PillBar state={state} actions={actions} />
  ) : (
    <IdleCard state={state} actions={actions} cardRef={cardRef} />
  );
}
