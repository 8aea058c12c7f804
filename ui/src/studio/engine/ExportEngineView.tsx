// The root view of the export engine's page (the window label "export"): no one sees it; it runs
// the one job the program started the engine for.
import { useEffect, useState } from "react";
import { programEngineJobDeps, runEngineJob } from "./runJob";

let started: ReturnType<typeof runEngineJob> | null = null;

export function ExportEngineView() {
  const [state, setState] = useState("Exporting");
  useEffect(() => {
    // Once per page, also when a strict mode mounts the view twice.
    started ??= runEngineJob(programEngineJobDeps());
    void started.then((outcome) => setState("error" in outcome ? `Failed: ${outcome.error}` : "Done"));
  }, []);
  return <div className="export-engine-state">{state}</div>;
}
