// One of the export's composing workers: frames drawn by composeFrame or drawSection on an
// OffscreenCanvas of its own, from the pictures the page hands in with each frame, and handed back
// as ImageBitmaps. Fonts are registered and loaded here; pictures and stickers are kept by key.
import { registerStandInFonts } from "../media/fonts";
import { namedCache } from "../media/mediaFrames";
import { newCanvas, scratchCanvas } from "../media/scratch";
import type { StickerMedia } from "../model/stickerMedia";
import { composeFrame } from "../render/compose";
import { drawSection } from "../render/drawers/sections/drawSection";
import { sectionFonts } from "../render/drawers/sections/needs";
import type { RenderEnv } from "../render/env";
import { framePlan } from "../render/plan";
import type { FrameInput, MediaFrame } from "../render/types";
import type { ComposeJob, ComposeSetup, WorkerAnswer, WorkerMessage } from "./composePool";
import { fontWaiter } from "./fontWait";

const scope = self as unknown as {
  fonts: FontFaceSet;
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  postMessage(message: WorkerAnswer, transfer: Transferable[]): void;
};
registerStandInFonts(scope.fonts);

let setup: ComposeSetup | null = null;
let out: OffscreenCanvasRenderingContext2D | null = null;
const images = new Map<string, ImageBitmap>();
let media = new Map<string, MediaFrame>();
let stickers = new Map<string, StickerMedia>();

const env: RenderEnv = {
  tokens: {},
  dpr: 1,
  media: (file) => media.get(file),
  image: (key) => {
    const bitmap = images.get(key);
    return bitmap && { source: bitmap, width: bitmap.width, height: bitmap.height };
  },
  sticker: (file) => stickers.get(file),
  canvas: newCanvas,
  scratch: scratchCanvas,
  cache: namedCache,
};

// The same wait as the page's, so a frame is drawn alike on either.
const loadFonts = fontWaiter(scope.fonts);

const closeSource = (source: unknown) => {
  if (source instanceof VideoFrame || source instanceof ImageBitmap) source.close();
};

async function compose(job: ComposeJob): Promise<{ drawn: boolean; missingFonts: string[] }> {
  const { W, H, project, track, entries, background } = setup!;
  const entry = entries[job.entry];
  for (const [key, bitmap] of job.images) images.set(key, bitmap);
  media = new Map(job.media);
  stickers = new Map(
    job.stickers.map(([file, s]) => [file, { kind: s.kind, width: s.width, height: s.height, frame: () => s.source }]),
  );
  if (entry.kind === "insert") {
    const missingFonts = await loadFonts(sectionFonts(entry.insert));
    drawSection(out!, W, H, entry.insert, job.t, background, env, job.time);
    return { drawn: true, missingFonts };
  }
  const input: FrameInput = { W, H, picture: job.picture!, project, track, t: job.t, webcam: job.webcam };
  const missingFonts = await loadFonts(framePlan(input).fonts);
  return { drawn: composeFrame(out!, input, env), missingFonts };
}

scope.onmessage = (event) => {
  const message = event.data;
  if (message.kind === "setup") {
    setup = message.setup;
    out = new OffscreenCanvas(setup.W, setup.H).getContext("2d", { alpha: false })!;
    return;
  }
  const job = message.job;
  // One frame at a time: a frame waiting for its fonts must not share the canvas with the next.
  queue = queue.then(() => run(job));
};

let queue: Promise<void> = Promise.resolve();

async function run(job: ComposeJob): Promise<void> {
  try {
    const { drawn, missingFonts } = await compose(job);
    const bitmap = (out!.canvas as OffscreenCanvas).transferToImageBitmap();
    scope.postMessage({ index: job.index, bitmap, blurDrawn: drawn, missingFonts }, [bitmap]);
  } catch (error) {
    scope.postMessage({ index: job.index, error: error instanceof Error ? error.message : String(error) }, []);
  } finally {
    closeSource(job.picture?.source);
    closeSource(job.webcam?.source);
    for (const [, frame] of job.media) closeSource(frame.source);
    for (const [, s] of job.stickers) closeSource(s.source);
  }
}
