// One of the export's composing workers: frames drawn by its ComposeSession from the pictures the
// page hands in with each frame, and handed back as ImageBitmaps. Fonts are registered and loaded
// here.
import { registerStandInFonts } from "../media/fonts";
import type { ComposeJob, WorkerAnswer, WorkerMessage } from "./composePool";
import { closeJobSources, ComposeSession } from "./composeSession";
import { fontWaiter } from "./fontWait";

const scope = self as unknown as {
  fonts: FontFaceSet;
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  postMessage(message: WorkerAnswer, transfer: Transferable[]): void;
};
registerStandInFonts(scope.fonts);

// The same wait as the page's, so a frame is drawn alike on either.
const loadFonts = fontWaiter(scope.fonts);
let session: ComposeSession | null = null;

scope.onmessage = (event) => {
  const message = event.data;
  if (message.kind === "setup") {
    session = new ComposeSession(message.setup, loadFonts);
    return;
  }
  const job = message.job;
  // One frame at a time: a frame waiting for its fonts must not share the canvas with the next.
  queue = queue.then(() => run(job));
};

let queue: Promise<void> = Promise.resolve();

async function run(job: ComposeJob): Promise<void> {
  try {
    const { drawn, missingFonts } = await session!.compose(job);
    const bitmap = (session!.out.canvas as OffscreenCanvas).transferToImageBitmap();
    scope.postMessage({ index: job.index, bitmap, blurDrawn: drawn, missingFonts }, [bitmap]);
  } catch (error) {
    scope.postMessage({ index: job.index, error: error instanceof Error ? error.message : String(error) }, []);
  } finally {
    closeJobSources(job);
  }
}
