// The composer: each fed frame drawn by the preview's drawers, on the page's canvas or by the
// worker pool, behind one submit/take. Frames are taken back in the order they went in; the
// loop keeps at most `ahead` of them in the composer besides the one it takes.
import { KeptPictures } from "../media/keptPicture";
import type { RenderEnv } from "../render/env";
import { framePlan } from "../render/plan";
import { sectionFiles } from "../render/drawers/sections/needs";
import type { ComposeJob, ComposePool, ComposeSetup } from "./composePool";
import type { FedFrame } from "./feeder";
import type { FallbackList } from "./fallbacks";
import type { ComposeWorkers, ExportCanvas, ExportPlatform } from "./platform";
import type { ExportScope, Held } from "./scope";
import type { SharpenPass } from "./sharpen";
import type { PhaseSeconds } from "./timing";
import { keptFrame } from "./keptFrame";
import type { InsertMediaPreparer } from "./types";

// Frames a worker may hold besides the one being encoded: enough to keep it busy while the page
// prepares and encodes, few enough to bound memory (each holds a decoded picture and a bitmap).
const AHEAD_PER_WORKER = 2;

export interface Composed {
  /** The picture to encode (sharpened where asked), valid until `release`. */
  image: CanvasImageSource;
  release(): void;
}

export interface Composer {
  /** Workers composing; 0 on the page. */
  readonly workers: number;
  /** Frames it may hold besides the one taken next. */
  readonly ahead: number;
  /** Frames submitted and not yet taken. */
  readonly pending: number;
  /** Whether the frame's fonts must be waited for before submit (the workers wait for their own). */
  readonly fontsBeforeSubmit: boolean;
  /** Whether the frames it gives are sharpened. */
  readonly sharpened: boolean;
  submit(frame: FedFrame): Promise<void>;
  /** The oldest frame submitted, composed. */
  take(): Promise<Composed>;
  /** The last frame is taken: the workers go (the run's scope closes them on any other end). */
  close(): void;
}

export interface ComposerSetup {
  surface: ExportCanvas;
  pool: ComposeSetup;
  /** Workers asked for; the engine's choice when undefined. */
  workers?: number;
  media: InsertMediaPreparer;
  /** The sharpen amount, 0..1 (0: none). */
  sharpen: number;
  fallbacks: FallbackList;
  profile: PhaseSeconds;
}

/**
 * The worker pool where the platform has workers and one can start, else the page. The workers
 * sharpen their own frames when there are two or more; otherwise the page's WebGL pass does, where
 * one can be made.
 */
export function openComposer(P: ExportPlatform, scope: ExportScope, s: ComposerSetup): Composer {
  const pool = P.workers?.pool({ ...s.pool, sharpen: s.sharpen }, s.workers) ?? null;
  if (!pool) {
    const pass = s.sharpen > 0 ? P.createSharpenPass(s.pool.W, s.pool.H) : null;
    return new PageComposer(P, s, pass, pass && scope.hold(() => pass.dispose()));
  }
  const pass = !pool.sharpens && s.sharpen > 0 ? P.createSharpenPass(s.pool.W, s.pool.H) : null;
  return new WorkerComposer(
    P,
    pool,
    scope.hold(() => pool.close()),
    pass,
    pass && scope.hold(() => pass.dispose()),
    P.workers!.snapshot,
    s,
  );
}

class PageComposer implements Composer {
  readonly workers = 0;
  readonly ahead = 0;
  readonly fontsBeforeSubmit = true;
  readonly sharpened: boolean;
  private readonly env: RenderEnv;
  private readonly kept = new KeptPictures();
  private waiting: FedFrame | null = null;

  constructor(
    private readonly P: ExportPlatform,
    private readonly s: ComposerSetup,
    private readonly pass: SharpenPass | null,
    private readonly passHeld: Held | null,
  ) {
    this.sharpened = pass !== null;
    this.env = { ...P.env, media: (file) => s.media.get(file) };
  }

  get pending(): number {
    return this.waiting ? 1 : 0;
  }

  async submit(frame: FedFrame): Promise<void> {
    this.waiting = frame;
  }

  // Drawn when taken: the page has one canvas, so a frame is drawn only when the last is encoded.
  async take(): Promise<Composed> {
    const frame = this.waiting!;
    this.waiting = null;
    const { P, s } = this;
    const { canvas, ctx } = s.surface;
    const { W, H, background } = s.pool;
    const t0 = P.now();
    const kept = await keptFrame(this.kept, frame, s.media);
    const env = { ...this.env, media: kept.media };
    if (frame.section) P.drawers.drawSection(ctx, W, H, frame.section, frame.t, background, env, frame.time);
    else s.fallbacks.blur(P.drawers.composeFrame(ctx, kept.input!, env), frame.t);
    s.profile.compose += (P.now() - t0) / 1000;
    return { image: this.pass ? this.pass.apply(canvas, s.sharpen) : canvas, release: () => {} };
  }

  // The frames made from the pass's canvas are copies: it can go with the last one.
  close(): void {
    this.passHeld?.close();
  }
}

type Snapshot = ComposeWorkers["snapshot"];

class WorkerComposer implements Composer {
  readonly fontsBeforeSubmit = false;
  private readonly inFlight: FedFrame[] = [];

  constructor(
    private readonly P: ExportPlatform,
    private readonly pool: ComposePool,
    private readonly held: Held,
    private readonly pass: SharpenPass | null,
    private readonly passHeld: Held | null,
    private readonly snapshot: Snapshot,
    private readonly s: ComposerSetup,
  ) {}

  get workers(): number {
    return this.pool.size;
  }

  get ahead(): number {
    return this.pool.size * AHEAD_PER_WORKER;
  }

  get sharpened(): boolean {
    return this.pool.sharpens || this.pass !== null;
  }

  get pending(): number {
    return this.inFlight.length;
  }

  async submit(frame: FedFrame): Promise<void> {
    const t0 = this.P.now();
    const job = await this.job(frame);
    try {
      this.pool.submit(job);
    } finally {
      // The pool cloned what it sent.
      closeJob(job);
    }
    this.s.profile.capture += (this.P.now() - t0) / 1000;
    this.inFlight.push(frame);
  }

  async take(): Promise<Composed> {
    const frame = this.inFlight.shift()!;
    const t0 = this.P.now();
    const composed = await this.pool.take(frame.index);
    this.s.profile.compose += (this.P.now() - t0) / 1000;
    const { bitmap } = composed;
    try {
      this.s.fallbacks.blur(composed.blurDrawn, frame.t);
      for (const font of composed.missingFonts) this.s.fallbacks.add("font", font);
      return { image: this.pass ? this.pass.apply(bitmap, this.s.sharpen) : bitmap, release: () => bitmap.close() };
    } catch (error) {
      bitmap.close();
      throw error;
    }
  }

  close(): void {
    this.held.close();
    this.passHeld?.close();
  }

  /** The frame as its worker gets it: copies of every picture it reads. */
  private async job(frame: FedFrame): Promise<ComposeJob> {
    const job: ComposeJob = {
      index: frame.index,
      entry: frame.entry,
      t: frame.t,
      time: frame.time,
      media: [],
      images: [],
      stickers: [],
    };
    try {
      await this.copyInto(job, frame);
    } catch (error) {
      // The copies made before a failed one would stay open.
      closeJob(job);
      throw error;
    }
    return job;
  }

  private async copyInto(job: ComposeJob, frame: FedFrame): Promise<void> {
    const { P, snapshot } = this;
    const plan = frame.input ? framePlan(frame.input) : null;
    for (const file of frame.section ? sectionFiles(frame.section) : plan!.media) {
      const m = this.s.media.get(file);
      if (m) job.media.push([file, { source: await snapshot(m.source), width: m.width, height: m.height }]);
    }
    if (!frame.input) return;
    const { input } = frame;
    job.picture = { ...input.picture, source: await snapshot(input.picture.source) };
    if (input.webcam) job.webcam = { ...input.webcam, source: await snapshot(input.webcam.source) };
    for (const key of plan!.images) {
      const picture = this.pool.needsImage(frame.index, key) ? P.env.image(key) : undefined;
      if (picture) job.images.push([key, (await snapshot(picture.source)) as ImageBitmap]);
    }
    for (const file of plan!.stickers) {
      const sticker = P.env.sticker(file);
      const effect = input.project.fx.find(
        (e) => e.kind === "sticker" && e.file === file && e.start <= input.t && input.t <= e.end,
      );
      if (!sticker || !effect) continue;
      const source = await snapshot(sticker.frame(input.t - effect.start));
      job.stickers.push([file, { kind: sticker.kind, width: sticker.width, height: sticker.height, source }]);
    }
  }
}

function closeJob(job: ComposeJob): void {
  const close = (source: CanvasImageSource | undefined) => (source as { close?: () => void } | undefined)?.close?.();
  close(job.picture?.source);
  close(job.webcam?.source);
  for (const [, m] of job.media) close(m.source);
  for (const [, bitmap] of job.images) bitmap.close();
  for (const [, s] of job.stickers) close(s.source);
}
