// Decoded video frames turned once a frame into canvases kept for the purpose, so that drawers
// read plain pixels: a VideoFrame drawn straight is converted from YUV again on every draw, and a
// frame reads the recording up to six times. One kept canvas and pixel buffer per slot (the
// recording, the webcam, each clip), made on its first frame and reused for every later one.
//
// Two ways to turn a frame: copyTo into RGBA + putImageData, or one drawImage. Which is faster
// depends on the engine and its canvases, so the first frames time both and the faster one is
// used from then on. A copyTo that ignores the format asked for (or fails) falls to drawImage.

type Canvas = OffscreenCanvas | HTMLCanvasElement;
type Ctx2D = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;

/** How kept canvases and buffers are made; tests count through it. */
export interface KeptSeams {
  canvas(width: number, height: number, alpha: boolean): Ctx2D | null;
  imageData(data: Uint8ClampedArray<ArrayBuffer>, width: number, height: number): ImageData;
  pixels(bytes: number): Uint8ClampedArray<ArrayBuffer>;
  now(): number;
}

export type Conversion = "copy" | "draw";

function makeCanvas(width: number, height: number, alpha: boolean, willReadFrequently = false): Ctx2D | null {
  const canvas: Canvas =
    typeof OffscreenCanvas !== "undefined"
      ? new OffscreenCanvas(width, height)
      : Object.assign(document.createElement("canvas"), { width, height });
  return canvas.getContext("2d", { alpha, willReadFrequently }) as Ctx2D | null;
}

export const engineSeams: KeptSeams = {
  canvas: (width, height, alpha) => makeCanvas(width, height, alpha),
  imageData: (data, width, height) => new ImageData(data, width, height),
  pixels: (bytes) => new Uint8ClampedArray(bytes),
  now: () => performance.now(),
};

// Frames timed both ways before one is chosen. A slot's first frame is converted both ways but
// not counted: it pays for the slot's fresh canvas and buffer.
const CALIBRATION_FRAMES = 2;

/**
 * The conversion this engine uses, decided once for all slots: the timing of the first frames,
 * unless copyTo proved unusable first.
 */
export class Calibration {
  private readonly spent = { copy: 0, draw: 0 };
  private timed = 0;
  private probe: Ctx2D | null | undefined;

  /** `chosen`: a conversion settled beforehand (tests hold each in turn); else it is timed. */
  constructor(
    private readonly seams: KeptSeams,
    private chosen: Conversion | null = null,
  ) {}

  get conversion(): Conversion | null {
    return this.chosen;
  }

  copyUnusable(): void {
    this.chosen = "draw";
  }

  /** Both ways run on one frame, each until its pixels are really there; timed when `warm`. */
  async time(convert: (how: Conversion) => Promise<void>, kept: Canvas, warm: boolean): Promise<void> {
    for (const how of ["copy", "draw"] as const) {
      const t0 = this.seams.now();
      await convert(how);
      if (this.chosen === "draw") return;
      this.settle(kept);
      if (warm) this.spent[how] += this.seams.now() - t0;
    }
    if (warm && ++this.timed === CALIBRATION_FRAMES) this.chosen = this.spent.copy < this.spent.draw ? "copy" : "draw";
  }

  // A GPU canvas records draws and runs them later: one pixel drawn from the kept canvas and read
  // back makes the conversion finish before the clock is read.
  private settle(kept: Canvas): void {
    if (this.probe === undefined) this.probe = makeCanvas(1, 1, false, true);
    this.probe?.drawImage(kept, 0, 0, 1, 1, 0, 0, 1, 1);
    this.probe?.getImageData(0, 0, 1, 1);
  }
}

interface Slot {
  ctx: Ctx2D;
  frames: number;
  alpha: boolean;
  pixels: Uint8ClampedArray<ArrayBuffer> | null;
  image: ImageData | null;
}

const ALPHA_FORMATS = new Set(["I420A", "I422A", "I444A", "RGBA", "BGRA"]);

const isVideoFrame = (source: unknown): source is VideoFrame => typeof VideoFrame !== "undefined" && source instanceof VideoFrame;

export class KeptPictures {
  private readonly slots = new Map<string, Slot>();

  constructor(
    private readonly seams: KeptSeams = engineSeams,
    private readonly calibration: Calibration = engineCalibration(),
  ) {}

  /**
   * What to draw for `source` in slot `name`: a VideoFrame turned into the slot's kept canvas
   * (valid until the slot's next frame), anything else as it is. The frame stays open: its owner
   * closes it, which it may do at once.
   */
  async keep(name: string, source: CanvasImageSource): Promise<CanvasImageSource> {
    if (!isVideoFrame(source)) return source;
    const [w, h] = [source.displayWidth, source.displayHeight];
    const slot = this.slot(name, w, h, ALPHA_FORMATS.has(source.format ?? ""));
    if (!slot) return source;
    const convert = async (how: Conversion) => (how === "copy" ? this.copy(slot, source, w, h) : this.draw(slot, source, w, h));
    if (this.calibration.conversion === null && !copyWorksHere(source)) this.calibration.copyUnusable();
    const chosen = this.calibration.conversion;
    // The buffer the calibration copied into goes once drawing has won.
    if (chosen === "draw") slot.pixels = slot.image = null;
    if (chosen === "draw" || !copyFits(source, w, h)) this.draw(slot, source, w, h);
    else if (chosen === "copy") await this.copy(slot, source, w, h);
    else await this.calibration.time(convert, slot.ctx.canvas, slot.frames > 0);
    slot.frames++;
    return slot.ctx.canvas;
  }

  private slot(name: string, w: number, h: number, alpha: boolean): Slot | null {
    let slot = this.slots.get(name);
    if (!slot || slot.alpha !== alpha) {
      const ctx = this.seams.canvas(w, h, alpha);
      if (!ctx) return null;
      slot = { ctx, alpha, frames: 0, pixels: null, image: null };
      this.slots.set(name, slot);
    }
    // Exactly the frame's size, since drawers draw a picture whole; a slot holds one file, whose
    // frames keep their size, so it is sized once.
    const { canvas } = slot.ctx;
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    return slot;
  }

  private async copy(slot: Slot, frame: VideoFrame, w: number, h: number): Promise<void> {
    const bytes = w * h * 4;
    if (!slot.pixels || slot.pixels.length < bytes) slot.pixels = this.seams.pixels(bytes);
    if (!slot.image || slot.image.width !== w || slot.image.height !== h) {
      const view = slot.pixels.length === bytes ? slot.pixels : slot.pixels.subarray(0, bytes);
      slot.image = this.seams.imageData(view, w, h);
    }
    let layout: PlaneLayout[];
    try {
      layout = await frame.copyTo(slot.image.data, { format: "RGBA", colorSpace: "srgb" } as VideoFrameCopyToOptions);
    } catch {
      layout = [];
    }
    // An engine that copies its own format instead answers that format's planes.
    if (layout.length !== 1 || layout[0].offset !== 0 || layout[0].stride !== w * 4) {
      this.calibration.copyUnusable();
      this.draw(slot, frame, w, h);
      return;
    }
    slot.ctx.putImageData(slot.image, 0, 0);
  }

  private draw(slot: Slot, frame: VideoFrame, w: number, h: number): void {
    if (slot.alpha) slot.ctx.clearRect(0, 0, w, h);
    slot.ctx.drawImage(frame, 0, 0, w, h);
  }
}

// An engine whose copyTo sizes RGBA as its own format ignores the format asked for.
function copyWorksHere(frame: VideoFrame): boolean {
  if (typeof frame.copyTo !== "function" || !frame.visibleRect) return false;
  const { width, height } = frame.visibleRect;
  try {
    return frame.allocationSize({ format: "RGBA" } as VideoFrameCopyToOptions) === width * height * 4;
  } catch {
    return false;
  }
}

// copyTo writes the visible rectangle at its own resolution: a frame shown at another size
// (non-square pixels) is drawn.
const copyFits = (frame: VideoFrame, w: number, h: number) => frame.visibleRect?.width === w && frame.visibleRect.height === h;

let shared: Calibration | null = null;

/** The one calibration of this page or worker. */
export function engineCalibration(): Calibration {
  return (shared ??= new Calibration(engineSeams));
}
