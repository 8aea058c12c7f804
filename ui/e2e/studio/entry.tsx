// Runs inside the program's page: the studio editor mounted over the page's own view, on the
// recording the test names.
import { createRoot, type Root } from "react-dom/client";
import { recordingsDir } from "../../src/bridge/commands";
import type { RecordingEntry } from "../../src/bridge/types";
import { StudioEditor } from "../../src/studio/editor";

// The program's own commands, for what a test sets up through them (the save dialog's answer).
export { invoke } from "../../src/framework/ipc";

let root: Root | null = null;

export async function mount(meta: RecordingEntry): Promise<void> {
  const dir = await recordingsDir();
  const app = document.getElementById("root");
  if (app) app.style.display = "none";
  const host = document.createElement("div");
  host.id = "studio-test";
  host.style.cssText = "position:fixed;inset:0;display:flex";
  document.body.append(host);
  root = createRoot(host);
  root.render(<StudioEditor meta={meta} dir={dir} onBack={() => {}} onRenamed={() => {}} />);
}

/** Closes the editor as leaving the studio does. */
export function unmount(): void {
  root?.unmount();
  root = null;
}
