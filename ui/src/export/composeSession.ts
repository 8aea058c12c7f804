// What one composing worker does with a frame, apart from its messages: the decoded pictures the
// page handed in are turned into the worker's kept canvases and closed at once, then composeFrame
// or drawSection draws from those canvases onto the worker's one output canvas.
import { KeptPictures } from "../media/keptPicture";
import { namedCache } from "../media/mediaFrames";
import { newCanvas, scratchCanvas } from "../media/scratch";
import type { StickerMedia } from "../model/stickerMedia";
import { composeFrame } from "../render/compose";
import { drawSection } from "../render/drawers/sections/drawSection";
import { sectionFonts } from "../render/drawers/sections/needs";
import type { RenderEnv } from "../render/env";
import { framePlan } from "../render/plan";
import type { FrameInput, MediaFrame, SizedSource } from "../render/types";
import type { ComposeJob, ComposeSetup } from "./composePool";
import { PixelSharpener } from "./sharpen";

export interface ComposedInWorker {
  /** False when a privacy blur could not be drawn and its region was covered. */
  drawn: boolean;
  missingFonts: string[];
}

const closeSource = (source: unknown) => {
  if (source instanceof VideoFrame || source instanceof ImageBitmap) source.close();
};

/** Every picture the job carries, closed; safe to call again. */
export function closeJobSources(job: ComposeJob): void {
  closeSource(job.picture?.source);
  closeSource(job.webcam?.source);
  for (const [, frame] of job.media) closeSource(frame.source);
  for (const [, s] of job.stickers) closeSource(s.source);
}

export class ComposeSession {
  readonly out: OffscreenCanvasRenderingContext2D;
  private readonly images = new Map<string, ImageBitmap>();
  private media = new Map<string, MediaFrame>();
  private stickers = new Map<string, StickerMedia>();
  private readonly env: RenderEnv;
  private readonly sharpener: PixelSharpener | null;

  constructor(
    private readonly setup: ComposeSetup,
    private readonly loadFonts: (fonts: readonly string[]) => Promise<string[]>,
    private readonly kept = new KeptPictures(),
  ) {
    this.out = new OffscreenCanvas(setup.W, setup.H).getContext("2d", { alpha: false })!;
    this.sharpener = (setup.sharpen ?? 0) > 0 ? new PixelSharpener(setup.W, setup.H) : null;
    this.env = {
      tokens: {},
      dpr: 1,
      media: (file) => this.media.get(file),
      image: (key) => {
        const bitmap = this.images.get(key);
        return bitmap && { source: bitmap, width: bitmap.width, height: bitmap.height };
      },
      sticker: (file) => this.stickers.get(file),
      canvas: newCanvas,
      scratch: scratchCanvas,
      cache: namedCache,
    };
  }

  /**
   * Draws the job's frame on `out`, sharpened where the setup asks. The job's decoded frames are
   * closed before drawing starts.
   */
  async compose(job: ComposeJob): Promise<ComposedInWorker> {
    const composed = await this.draw(job);
    await this.sharpener?.apply(this.out, this.setup.sharpen!);
    return composed;
  }

  private async draw(job: ComposeJob): Promise<ComposedInWorker> {
    const { W, H, project, track, entries, background } = this.setup;
    const entry = entries[job.entry];
    for (const [key, bitmap] of job.images) {
      this.images.get(key)?.close();
      this.images.set(key, bitmap);
    }
    let picture: FrameInput["picture"] | undefined;
    let webcam: SizedSource | undefined;
    try {
      this.media = new Map();
      for (const [file, m] of job.media) this.media.set(file, await this.keep(`media:${file}`, m));
      this.stickers = new Map();
      for (const [file, s] of job.stickers) {
        const { kind, width, height } = s;
        const source = await this.kept.keep(`sticker:${file}`, s.source);
        this.stickers.set(file, { kind, width, height, frame: () => source });
      }
      if (job.picture) picture = await this.keep("recording", job.picture);
      if (job.webcam) webcam = await this.keep("webcam", job.webcam);
    } finally {
      // Only the kept canvases are drawn from: the frames go back to their decoders now.
      closeFrames(job);
    }
    if (entry.kind === "insert") {
      const missingFonts = await this.loadFonts(sectionFonts(entry.insert));
      drawSection(this.out, W, H, entry.insert, job.t, background, this.env, job.time);
      return { drawn: true, missingFonts };
    }
    const input: FrameInput = { W, H, picture: picture!, project, track, t: job.t, webcam };
    const missingFonts = await this.loadFonts(framePlan(input).fonts);
    return { drawn: composeFrame(this.out, input, this.env), missingFonts };
  }

  private async keep<S extends SizedSource>(slot: string, sized: S): Promise<S> {
    return { ...sized, source: await this.kept.keep(slot, sized.source) };
  }
}

function closeFrames(job: ComposeJob): void {
  const close = (source: unknown) => {
    if (source instanceof VideoFrame) source.close();
  };
  close(job.picture?.source);
  close(job.webcam?.source);
  for (const [, m] of job.media) close(m.source);
  for (const [, s] of job.stickers) close(s.source);
}
