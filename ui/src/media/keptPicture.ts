// Decoded video frames turned once a frame into canvases kept for the purpose, so that drawers
// read plain pixels: a VideoFrame drawn straight is converted from YUV again on every draw, and a
// frame reads the recording up to six times. One kept canvas and pixel buffer per slot (the
// recording, the webcam, each clip), made on its first frame and reused for every later one.
//
// Two ways to turn a frame: copyTo into RGBA + putImageData, or one drawImage. Drawing is a
// little faster where both work (bench/kept-pictures: 8 against 10 ms a 1080p frame in Chromium),
// but it costs memory no clock sees: a software canvas leaves each drawn frame's RGB decode in the
// engine's image cache (8 MB at 1080p, kept up to the cache's ~500 MB budget, whichever worker
// drew it). So frames are copied wherever copyTo converts, and drawn only where it does not (an
// engine whose copyTo ignores the format asked for, or fails).

type Canvas = OffscreenCanvas | HTMLCanvasElement;
type Ctx2D = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;

/** How kept canvases and buffers are made; tests count through it. */
export interface KeptSeams {
  canvas(width: number, height: number, alpha: boolean): Ctx2D | null;
  imageData(data: Uint8ClampedArray<ArrayBuffer>, width: number, height: number): ImageData;
  pixels(bytes: number): Uint8ClampedArray<ArrayBuffer>;
}

export type Conversion = "copy" | "draw";

function makeCanvas(width: number, height: number, alpha: boolean): Ctx2D | null {
  const canvas: Canvas =
    typeof OffscreenCanvas !== "undefined"
      ? new OffscreenCanvas(width, height)
      : Object.assign(document.createElement("canvas"), { width, height });
  return canvas.getContext("2d", { alpha }) as Ctx2D | null;
}

export const engineSeams: KeptSeams = {
  canvas: (width, height, alpha) => makeCanvas(width, height, alpha),
  imageData: (data, width, height) => new ImageData(data, width, height),
  pixels: (bytes) => new Uint8ClampedArray(bytes),
};

/** The conversion this engine uses, decided once for all slots: copying, unless copyTo proved unusable. */
export class Calibration {
  /** `chosen`: a conversion settled beforehand (tests hold each in turn); else copying until it fails. */
  constructor(private chosen: Conversion | null = null) {}

  get conversion(): Conversion | null {
    return this.chosen;
  }

  copyUnusable(): void {
    this.chosen = "draw";
  }

  copyWorks(): void {
    this.chosen ??= "copy";
  }
}

interface Slot {
  ctx: Ctx2D;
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
    if (this.calibration.conversion === null) {
      if (copyWorksHere(source)) this.calibration.copyWorks();
      else this.calibration.copyUnusable();
    }
    // A copy that failed falls to drawing: its buffer goes.
    if (this.calibration.conversion === "draw") slot.pixels = slot.image = null;
    if (this.calibration.conversion === "draw" || !copyFits(source, w, h)) this.draw(slot, source, w, h);
    else await this.copy(slot, source, w, h);
    return slot.ctx.canvas;
  }

  private slot(name: string, w: number, h: number, alpha: boolean): Slot | null {
    let slot = this.slots.get(name);
    if (!slot || slot.alpha !== alpha) {
      const ctx = this.seams.canvas(w, h, alpha);
      if (!ctx) return null;
      slot = { ctx, alpha, pixels: null, image: null };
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
  return (shared ??= new Calibration());
}
