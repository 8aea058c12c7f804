// Runs inside the test page: the frame sources, the sharpen pass and the audio helpers, with the
// probes the tests read (requests and the bytes pulled from each body, decoded chunks, frames alive).
import { createSharpenPass, PixelSharpener, SharpenKernel } from "../../src/export/sharpen";
import { cleanUpAudio, encodeWavFloat32, mediaDuration, webAudioBuffer } from "../../src/media/audio";
import { openMp4, openWebm, pickFrameSource, seekVideo } from "../../src/media/frames";
import { Calibration, engineSeams, KeptPictures, type Conversion } from "../../src/media/keptPicture";
import { pagePlatform, type DecodePlatform } from "../../src/media/frames/types";

export interface Request {
  range: string | null;
  status: number;
  /** Sizes of the chunks the reader pulled from the body. */
  chunks: number[];
}

// Every fetch logged, its body handed out only as the reader asks for it.
function countingFetch(requests: Request[]): typeof fetch {
  return async (input, init) => {
    const headers = new Headers(init?.headers);
    const response = await fetch(input, init);
    const entry: Request = { range: headers.get("range"), status: response.status, chunks: [] };
    requests.push(entry);
    if (!response.body) return response;
    const source = response.body.getReader();
    const body = new ReadableStream<Uint8Array>(
      {
        async pull(controller) {
          const { done, value } = await source.read();
          if (done) controller.close();
          else {
            entry.chunks.push(value.byteLength);
            controller.enqueue(value);
          }
        },
        cancel: (reason) => source.cancel(reason),
      },
      { highWaterMark: 0 },
    );
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
  };
}

export interface Decoded {
  type: string;
  timestamp: number;
}

// The page's decoder, with every decoded chunk noted.
function countingDecoder(decoded: Decoded[]): typeof VideoDecoder {
  return class extends VideoDecoder {
    decode(chunk: EncodedVideoChunk) {
      decoded.push({ type: chunk.type, timestamp: chunk.timestamp });
      super.decode(chunk);
    }
  };
}

// A decoder like the frame-threaded software ones: it hands a frame out only once it has been
// given 8 more chunks, or on flush; with `dequeue` false it is no event target (older engines).
function holdingDecoder(decoded: Decoded[], dequeue: boolean): typeof VideoDecoder {
  class Holding extends EventTarget {
    private readonly inner: VideoDecoder;
    private readonly held: VideoFrame[] = [];
    private given = 0;
    private handed = 0;
    private flushed = false;
    ondequeue: ((event: Event) => void) | null = null;
    constructor(private readonly init: VideoDecoderInit) {
      super();
      this.inner = new VideoDecoder({
        output: (frame) => {
          this.held.push(frame);
          this.release();
        },
        error: init.error,
      });
      if (dequeue) this.inner.addEventListener("dequeue", () => this.dispatchEvent(new Event("dequeue")));
    }
    get state() {
      return this.inner.state;
    }
    get decodeQueueSize() {
      return this.inner.decodeQueueSize;
    }
    configure(config: VideoDecoderConfig) {
      this.inner.configure(config);
    }
    decode(chunk: EncodedVideoChunk) {
      decoded.push({ type: chunk.type, timestamp: chunk.timestamp });
      this.given++;
      this.inner.decode(chunk);
    }
    private release() {
      while (this.held.length > 0 && (this.flushed || this.handed < this.given - 8)) {
        this.handed++;
        this.init.output(this.held.shift()!);
      }
    }
    async flush() {
      await this.inner.flush();
      this.flushed = true;
      this.release();
    }
    reset() {
      this.inner.reset();
    }
    close() {
      for (const frame of this.held.splice(0)) frame.close();
      this.inner.close();
    }
    static isConfigSupported(config: VideoDecoderConfig) {
      return VideoDecoder.isConfigSupported(config);
    }
  }
  if (!dequeue) {
    // No event target and no "dequeue", as in the desktop web view's engine.
    delete (Holding.prototype as { ondequeue?: unknown }).ondequeue;
    return class extends Holding {
      constructor(init: VideoDecoderInit) {
        super(init);
        delete (this as { ondequeue?: unknown }).ondequeue;
        (this as { addEventListener?: unknown }).addEventListener = undefined;
      }
    } as unknown as typeof VideoDecoder;
  }
  return Holding as unknown as typeof VideoDecoder;
}

// Frames handed out by decoders and not yet closed.
let alive = 0;
const counted = new WeakSet<VideoFrame>();
const close = VideoFrame.prototype.close;
VideoFrame.prototype.close = function (this: VideoFrame) {
  if (counted.delete(this)) alive--;
  close.call(this);
};

export interface Probe {
  platform: DecodePlatform;
  requests: Request[];
  decoded: Decoded[];
}

export function probe(decoder: "page" | "holding" | "holding-dequeue" = "page"): Probe {
  const requests: Request[] = [];
  const decoded: Decoded[] = [];
  const Decoder = decoder === "page" ? countingDecoder(decoded) : holdingDecoder(decoded, decoder === "holding-dequeue");
  const Counted = class extends (Decoder as typeof VideoDecoder) {
    constructor(init: VideoDecoderInit) {
      super({
        ...init,
        output: (frame) => {
          alive++;
          counted.add(frame);
          init.output(frame);
        },
      });
    }
  };
  return { platform: { ...pagePlatform(), fetch: countingFetch(requests), VideoDecoder: Counted }, requests, decoded };
}

export const framesAlive = () => alive;

const reader = new OffscreenCanvas(320, 240).getContext("2d", { willReadFrequently: true })!;

/** The index a fixture frame shows. */
export function frameIndex(image: CanvasImageSource): number {
  reader.drawImage(image, 0, 0, 320, 240);
  let index = 0;
  for (let bit = 0; bit < 8; bit++) {
    const x = (bit % 4) * 80 + 20;
    const y = Math.floor(bit / 4) * 120 + 30;
    const data = reader.getImageData(x, y, 40, 60).data;
    let sum = 0;
    for (let i = 0; i < data.length; i += 4) sum += data[i];
    if (sum / (data.length / 4) > 125) index |= 1 << bit;
  }
  return index;
}

export {
  cleanUpAudio,
  createSharpenPass,
  PixelSharpener,
  SharpenKernel,
  openWebm,
  encodeWavFloat32,
  mediaDuration,
  pickFrameSource,
  seekVideo,
  openMp4,
  webAudioBuffer,
};

/** The sharpen tests' picture: flat grey, a black/white edge, a colour ramp, corner markers. */
export function paintSharpenPicture(
  ctx: OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D,
  W: number,
  H: number,
): void {
  ctx.fillStyle = "rgb(120, 130, 140)";
  ctx.fillRect(0, 0, 16, H);
  ctx.fillStyle = "#000";
  ctx.fillRect(16, 0, 8, H);
  ctx.fillStyle = "#fff";
  ctx.fillRect(24, 0, 8, H);
  for (let x = 32; x < W; x++) {
    ctx.fillStyle = `rgb(${60 + (x - 32) * 9}, ${200 - (x - 32) * 7}, ${90 + ((x * 37) % 50)})`;
    ctx.fillRect(x, 0, 1, H);
  }
  ctx.fillStyle = "rgb(255, 0, 0)";
  ctx.fillRect(0, 0, 3, 3);
  ctx.fillStyle = "rgb(0, 0, 255)";
  ctx.fillRect(W - 3, H - 3, 3, 3);
}

const left = new OffscreenCanvas(320, 240).getContext("2d", { willReadFrequently: true })!;
const right = new OffscreenCanvas(320, 240).getContext("2d", { willReadFrequently: true })!;

/** The mean difference of two pictures drawn at 320 × 240, in levels of 255 over RGB. */
export function meanDifference(a: CanvasImageSource, b: CanvasImageSource): number {
  left.drawImage(a, 0, 0, 320, 240);
  right.drawImage(b, 0, 0, 320, 240);
  const x = left.getImageData(0, 0, 320, 240).data;
  const y = right.getImageData(0, 0, 320, 240).data;
  let sum = 0;
  for (let i = 0; i < x.length; i += 4)
    sum += Math.abs(x[i] - y[i]) + Math.abs(x[i + 1] - y[i + 1]) + Math.abs(x[i + 2] - y[i + 2]);
  return sum / ((x.length / 4) * 3);
}

/** A muted video element on url, once its first frame is there. */
export function loadedVideo(url: string): Promise<HTMLVideoElement> {
  const video = Object.assign(document.createElement("video"), { muted: true, preload: "auto", src: url });
  return new Promise((resolve, reject) => {
    video.onloadeddata = () => resolve(video);
    video.onerror = () => reject(new Error(`cannot load ${url}`));
  });
}

export interface KeptComparison {
  /** The decoded frame's colour space, as the decoder says. */
  colour: { matrix: string | null; fullRange: boolean | null };
  /** RGBA of the frame drawn straight, and of its kept canvas by each way of turning it. */
  direct: number[];
  kept: Record<Conversion, number[]>;
}

const rgbaOf = (source: CanvasImageSource, w: number, h: number): number[] => {
  const ctx = new OffscreenCanvas(w, h).getContext("2d", { willReadFrequently: true })!;
  ctx.drawImage(source, 0, 0, w, h);
  return Array.from(ctx.getImageData(0, 0, w, h).data);
};

/** The frame of the MP4 at t drawn straight and through kept canvases turned both ways. */
export async function keptComparison(url: string, t: number): Promise<KeptComparison> {
  const source = await openMp4(url);
  try {
    const frame = (await source.at(t)) as VideoFrame;
    const [w, h] = [frame.displayWidth, frame.displayHeight];
    const kept = {} as Record<Conversion, number[]>;
    for (const how of ["copy", "draw"] as const) {
      const pictures = new KeptPictures(engineSeams, new Calibration(how));
      kept[how] = rgbaOf(await pictures.keep("recording", frame), w, h);
    }
    const { matrix, fullRange } = frame.colorSpace;
    return { colour: { matrix, fullRange }, direct: rgbaOf(frame, w, h), kept };
  } finally {
    source.close();
  }
}
