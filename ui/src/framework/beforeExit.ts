import { listen } from "./events";
import { invoke } from "./ipc";
import { isDesktopApp } from "./runtime";

// Before the program ends (its studio closed, quit, an end signal) it asks the pages that listen
// to write what they have not saved yet, and waits for their word, 2 s at most.
export const BEFORE_EXIT = "app://before-exit";
export const PAGE_SAVED = "page:saved";

const pending = new Set<() => Promise<unknown>>();
let listening = false;

async function saveAll(): Promise<void> {
  await Promise.allSettled([...pending].map((save) => save()));
  // Without the word the program ends a little later all the same.
  await invoke(PAGE_SAVED).catch(() => undefined);
}

/**
 * Runs `save` when the program is about to end, until the returned function is called. Once a page
 * has asked, it listens for the rest of its life and answers at once when nothing is pending.
 */
export function saveBeforeExit(save: () => Promise<unknown>): () => void {
  pending.add(save);
  if (!listening && isDesktopApp()) {
    listening = true;
    listen(BEFORE_EXIT, () => void saveAll()).catch(() => {
      listening = false;
    });
  }
  return () => void pending.delete(save);
}
