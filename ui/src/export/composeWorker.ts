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

const scope = self as unknown as {
  fonts: FontFaceSet;
  onmessage: ((event: MessageEvent<WorkerMessage>) => void) | null;
  postMessage(message: WorkerAnswer, transfer: Transferable[]): void;
};
registerStandInFonts(scope.fonts);

let setup: ComposeSetup | null = null;
let out: OffscreenCanvasRenderingContext2D | null = null;
const images = new Map<string, ImageBitmap>();
const loadedFonts = new Set<string>();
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

// A face that has not loaded by then is drawn with what the worker has, as a failed load is.
const FONT_WAIT_MS = 10_000;

async function loadFonts(fonts: readonly string[]): Promise<void> {
  const missing = fonts.filter((f) => !loadedFonts.has(f));
  if (missing.length === 0) return;
  const given = new Promise<void>((resolve) => setTimeout(resolve, FONT_WAIT_MS));
  await Promise.race([Promise.all(missing.map((f) => scope.fonts.load(f).catch(() => []))), given]);
  missing.forEach((f) => loadedFonts.add(f));
}

const closeSource = (source: unknown) => {
  if (source instanceof VideoFrame || source instanceof ImageBitmap) source.close();
};

async function compose(job: ComposeJob): Promise<boolean> {
  const { W, H, project, track, entries, background } = setup!;
  const entry = entries[job.entry];
  for (const [key, bitmap] of job.images) images.set(key, bitmap);
  media = new Map(job.media);
  stickers = new Map(
    job.stickers.map(([file, s]) => [file, { kind: s.kind, width: s.width, height: s.height, frame: () => s.source }]),
  );
  if (entry.kind === "insert") {
    await loadFonts(sectionFonts(entry.insert));
    drawSection(out!, W, H, entry.insert, job.t, background, env, job.time);
    return true;
  }
  const input: FrameInput = { W, H, picture: job.picture!, project, track, t: job.t, webcam: job.webcam };
  await loadFonts(framePlan(input).fonts);
  return composeFrame(out!, input, env);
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
    const drawn = await compose(job);
    const bitmap = (out!.canvas as OffscreenCanvas).transferToImageBitmap();
    scope.postMessage({ index: job.index, bitmap, blurDrawn: drawn }, [bitmap]);
  } catch (error) {
    scope.postMessage({ index: job.index, error: error instanceof Error ? error.message : String(error) }, []);
  } finally {
    closeSource(job.picture?.source);
    closeSource(job.webcam?.source);
    for (const [, frame] of job.media) closeSource(frame.source);
    for (const [, s] of job.stickers) closeSource(s.source);
  }
}
