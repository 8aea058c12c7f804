// One of the export's composing workers: frames drawn by its ComposeSession from the pictures the
// page hands in with each frame, and handed back the way each job asks. Fonts are registered and
// loaded here.
import { registerStandInFonts } from "../media/fonts";
import type { ComposedPicture, ComposeJob, WorkerAnswer, WorkerMessage } from "./composePool";
import { closeJobSources, ComposeSession } from "./composeSession";
import { fontWaiter } from "./fontWait";
import { PixelReader } from "./handBack";

const scope = self as unknown as {
  fonts: FontFaceSet;
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  postMessage(message: WorkerAnswer, transfer: Transferable[]): void;
};
registerStandInFonts(scope.fonts);

// The same wait as the page's, so a frame is drawn alike on either.
const loadFonts = fontWaiter(scope.fonts);
let session: ComposeSession | null = null;
const reader = new PixelReader();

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
  let picture: ComposedPicture | null = null;
  try {
    const { drawn, missingFonts } = await session!.compose(job);
    const canvas = session!.out.canvas as OffscreenCanvas;
    let pixelsFailed = false;
    if (job.handBack === "pixels") picture = await reader.frameOf(canvas).catch(() => ((pixelsFailed = true), null));
    picture ??= canvas.transferToImageBitmap();
    scope.postMessage({ index: job.index, picture, blurDrawn: drawn, missingFonts, pixelsFailed }, [picture]);
  } catch (error) {
    scope.postMessage({ index: job.index, error: error instanceof Error ? error.message : String(error) }, []);
  } finally {
    // Transferred, this closes nothing; not sent, it is not left open here.
    picture?.close();
    closeJobSources(job);
  }
}
