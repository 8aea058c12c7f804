// The feeder: the pictures each planned frame reads, got in order. The recording and the webcam
// take come from decoders that walk forward, the sections' and the background's clips from
// `inOrderMedia`; a source that cannot open or stops decoding falls back to seeking its element,
// and the result says which did.
import { seekVideo, type FrameSource, type SeekableVideo, type SeekOptions } from "../media/frames";
import { framePlan } from "../render/plan";
import type { ComposeInput, FrameInput, PictureSource, PointerTrack, WebcamFrame } from "../render/types";
import { sectionFonts } from "../render/drawers/sections/needs";
import type { FallbackList } from "./fallbacks";
import { inOrderMedia, lastEntries, type InOrderMedia } from "./inOrderMedia";
import type { ExportPlan, PlannedFrame } from "./plan";
import type { ExportPlatform } from "./platform";
import type { ExportScope, Held } from "./scope";
import type { PhaseSeconds } from "./timing";
import type { CancelToken, ExportExtras, ExportMediaElement, ExportOptions, ExportWebcam, InsertMediaPreparer } from "./types";

// A seek of the webcam or an imported clip that has not landed by then is given up (the frame
// shows what the element shows).
const MEDIA_SEEK_TIMEOUT_MS = 5000;

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Seeks an element for a frame; a failure or a stall leaves it where it is. */
export async function seekQuietly(el: SeekableVideo, t: number, options: SeekOptions): Promise<void> {
  await seekVideo(el, t, options).catch(() => {});
}

/** A planned frame with what it reads: a section's media are in the preparer, a video frame has its input. */
export interface FedFrame extends PlannedFrame {
  input?: FrameInput;
}

const noMedia: InsertMediaPreparer = { get: () => undefined, prepare: async () => {} };

function pictureOf(project: ComposeInput, sourceRect: ExportOptions["sourceRect"]): Omit<PictureSource, "source"> {
  if (sourceRect) return { width: sourceRect.w, height: sourceRect.h, srcX: sourceRect.x, srcY: sourceRect.y };
  const crop = (project.meta as { crop?: { x: number; y: number; width: number; height: number } | null }).crop;
  return {
    width: crop?.width ?? project.meta.width,
    height: crop?.height ?? project.meta.height,
    srcX: crop?.x ?? 0,
    srcY: crop?.y ?? 0,
  };
}

export interface FeederSetup {
  video: ExportMediaElement;
  project: ComposeInput;
  track: PointerTrack;
  options: ExportOptions;
  extras: ExportExtras;
  plan: ExportPlan;
  token: CancelToken;
  fallbacks: FallbackList;
  profile: PhaseSeconds;
}

export class Feeder {
  /** The media sections and backdrops read: decoded in order where they can be, else the studio's. */
  readonly media: InsertMediaPreparer;
  private readonly inOrder: InOrderMedia | null;
  private readonly webcam: ExportWebcam | null;
  private readonly picture: Omit<PictureSource, "source">;
  private readonly seekOptions: SeekOptions;
  private readonly mediaSeek: SeekOptions;
  private source: FrameSource | null = null;
  private sourceHeld: Held | null = null;
  private webcamSource: FrameSource | null = null;
  private webcamHeld: Held | null = null;
  private sourceKind: "decode" | "seek" = "seek";
  private webcamDecoded = false;

  constructor(
    private readonly P: ExportPlatform,
    private readonly scope: ExportScope,
    private readonly s: FeederSetup,
  ) {
    const { extras, project, plan, token } = s;
    this.inOrder =
      extras.mediaUrls && P.openInOrder
        ? inOrderMedia(
            extras.insertMedia ?? noMedia,
            extras.mediaUrls,
            project.style.background,
            P.openInOrder,
            P.warn,
            lastEntries(plan.entries, project.inserts),
          )
        : null;
    const inOrder = this.inOrder;
    if (inOrder) scope.hold(() => inOrder.close());
    this.media = inOrder?.preparer ?? extras.insertMedia ?? noMedia;
    this.webcam = extras.webcam && project.style.webcam.enabled ? extras.webcam : null;
    this.picture = pictureOf(project, s.options.sourceRect);
    this.seekOptions = { signal: token.signal };
    this.mediaSeek = { signal: token.signal, timeoutMs: MEDIA_SEEK_TIMEOUT_MS };
  }

  /** Opens the recording's source and the webcam take's decoder. */
  async open(): Promise<void> {
    const { P } = this;
    this.setSource(await P.pickFrameSource(this.s.video, this.s.options.sourceUrl, this.seekOptions));
    if (this.webcam?.url && P.openInOrder) {
      const webcamSource = await P.openInOrder(this.webcam.url).catch((error: unknown) => {
        P.warn("[export] the webcam take cannot be decoded in order, seeking instead:", message(error));
        return null;
      });
      if (webcamSource) {
        this.webcamSource = webcamSource;
        this.webcamHeld = this.scope.hold(() => webcamSource.close());
        this.webcamDecoded = true;
      }
    }
  }

  /** How the recording is read now. */
  get kind(): "decode" | "seek" {
    return this.sourceKind;
  }

  /** What frame `frame` reads, got in order (the decode phase); fonts waited for when `fonts`. */
  async prepare(frame: PlannedFrame, fonts: boolean): Promise<FedFrame> {
    const { P, media, s } = this;
    const t0 = P.now();
    if (frame.section) {
      await media.prepare(frame.section, frame.t);
      if (fonts) for (const font of await P.loadFonts(sectionFonts(frame.section))) s.fallbacks.add("font", font);
      s.profile.decode += (P.now() - t0) / 1000;
      return frame;
    }
    const { t } = frame;
    const picture = await this.frameAt(t);
    const webcam = await this.webcamFrame(t);
    for (const section of s.project.inserts) {
      if (section.mode === "overlay" && section.at <= t && t <= section.at + section.duration)
        await media.prepare(section, t - section.at);
    }
    await media.prepareFrame?.(t);
    const { width: W, height: H } = s.options;
    const input: FrameInput = {
      W,
      H,
      picture: { ...this.picture, source: picture },
      project: s.project,
      track: s.track,
      t,
      webcam,
    };
    const plan = framePlan(input);
    for (const key of plan.images) if (!P.env.image(key)) s.fallbacks.add("picture", key);
    if (fonts) for (const font of await P.loadFonts(plan.fonts)) s.fallbacks.add("font", font);
    s.profile.decode += (P.now() - t0) / 1000;
    return { ...frame, input };
  }

  /** Entry `e` is done: the clips no later entry shows are closed. */
  entryDone(e: number): void {
    this.inOrder?.entryDone(e);
  }

  /** The last frame is read: the recording's and the webcam's sources close. */
  closeSources(): void {
    this.sourceHeld?.close();
    this.sourceHeld = this.source = null;
    this.webcamHeld?.close();
    this.webcamHeld = this.webcamSource = null;
  }

  /** Every video read, decoded in order or seeked. */
  sources(): Record<string, "decode" | "seek"> {
    const sources: Record<string, "decode" | "seek"> = { recording: this.sourceKind, ...this.inOrder?.sources() };
    if (this.webcam) sources.webcam = this.webcamDecoded ? "decode" : "seek";
    return sources;
  }

  get webcamWasDecoded(): boolean {
    return this.webcamDecoded;
  }

  private setSource(source: FrameSource): void {
    this.source = source;
    this.sourceKind = source.kind;
    this.sourceHeld = this.scope.hold(() => source.close());
  }

  private async frameAt(t: number): Promise<CanvasImageSource> {
    const { P } = this;
    try {
      return await this.source!.at(t);
    } catch (error) {
      if (this.source!.kind !== "decode" || this.s.token.cancelled) throw error;
      P.warn("[export] sequential decode failed, seeking instead:", message(error));
      this.sourceHeld!.close();
      this.setSource(P.seekSource(this.s.video, this.seekOptions));
      return this.source!.at(t);
    }
  }

  /** The webcam's picture at recording time t, if the take spans it: decoded, else its element seeked. */
  private async webcamFrame(t: number): Promise<WebcamFrame | undefined> {
    if (!this.webcam) return undefined;
    const el = this.webcam.el;
    const local = t - this.webcam.startVideoSec;
    if (!Number.isFinite(el.duration) || local < 0 || local >= el.duration) return undefined;
    const decoded = await this.webcamAt(local);
    if (decoded) return decoded;
    if (Math.abs(el.currentTime - local) > 0.5 / this.s.options.fps) await seekQuietly(el, local, this.mediaSeek);
    return { source: el as unknown as CanvasImageSource, width: el.videoWidth || 1280, height: el.videoHeight || 720 };
  }

  // The webcam take's frame decoded in order; undefined once that fails (the element is seeked).
  private async webcamAt(local: number): Promise<WebcamFrame | undefined> {
    const source = this.webcamSource;
    if (!source) return undefined;
    try {
      return { source: await source.at(local), width: source.width, height: source.height };
    } catch (error) {
      if (this.s.token.cancelled) throw error;
      this.P.warn("[export] webcam decode failed, seeking instead:", message(error));
      this.webcamHeld!.close();
      this.webcamHeld = this.webcamSource = null;
      this.webcamDecoded = false;
      return undefined;
    }
  }
}
