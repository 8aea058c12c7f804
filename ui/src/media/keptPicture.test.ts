import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { Calibration, KeptPictures, type KeptSeams } from "./keptPicture";

// Decoded frames as engines differ in them: a copyTo that converts to RGBA, one that throws, one
// that copies its own format; frames with non-square pixels or with alpha.
interface FrameSpec {
  width?: number;
  height?: number;
  visible?: { width: number; height: number };
  format?: string;
  copy?: "rgba" | "throws" | "own format";
}

class FakeFrame {
  readonly displayWidth: number;
  readonly displayHeight: number;
  readonly visibleRect: { width: number; height: number };
  readonly format: string;
  copies = 0;
  constructor(private readonly spec: FrameSpec) {
    this.displayWidth = spec.width ?? 64;
    this.displayHeight = spec.height ?? 36;
    this.visibleRect = spec.visible ?? { width: this.displayWidth, height: this.displayHeight };
    this.format = spec.format ?? "I420";
  }
  allocationSize(options: { format?: string }) {
    const { width, height } = this.visibleRect;
    return this.spec.copy === "own format" || options.format !== "RGBA" ? width * height * 1.5 : width * height * 4;
  }
  async copyTo() {
    this.copies++;
    if (this.spec.copy === "throws") throw new Error("NotSupportedError");
    return [{ offset: 0, stride: this.visibleRect.width * 4 }];
  }
  close() {}
}

const made: { ctx: ReturnType<typeof recordingContext>; alpha: boolean }[] = [];
const seams: KeptSeams = {
  canvas: (w, h, alpha) => {
    const recording = recordingContext(w, h);
    made.push({ ctx: recording, alpha });
    return recording.ctx;
  },
  imageData: (data, width, height) => ({ data, width, height }) as ImageData,
  pixels: (bytes) => new Uint8ClampedArray(bytes),
};

beforeEach(() => {
  made.length = 0;
  vi.stubGlobal("VideoFrame", FakeFrame);
  vi.stubGlobal(
    "OffscreenCanvas",
    class {
      getContext = () => recordingContext(1, 1).ctx;
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

const calls = (i = 0) => made[i].ctx.names().filter((n) => ["drawImage", "putImageData", "clearRect"].includes(n));

describe("KeptPictures", () => {
  it.each([
    { case: "copyTo throws", spec: { copy: "throws" } as FrameSpec, copies: 1 },
    { case: "copyTo copies its own format", spec: { copy: "own format" } as FrameSpec, copies: 0 },
  ])("$case: the frame is drawn, and so is every later one without trying copyTo again", async ({ spec, copies }) => {
    const calibration = new Calibration();
    const kept = new KeptPictures(seams, calibration);
    const frames = [1, 2, 3].map(() => new FakeFrame(spec));
    for (const f of frames) await kept.keep("recording", f as unknown as VideoFrame);
    expect(calibration.conversion).toBe("draw");
    expect(frames.map((f) => f.copies)).toEqual([copies, 0, 0]);
    expect(calls()).toEqual(["drawImage", "drawImage", "drawImage"]);
  });

  it("draws a frame whose pixels are not square at its display size, leaving copyTo to the others", async () => {
    const calibration = new Calibration("copy");
    const kept = new KeptPictures(seams, calibration);
    const wide = new FakeFrame({ width: 64, height: 36, visible: { width: 48, height: 36 } });
    const canvas = await kept.keep("webcam", wide as unknown as VideoFrame);
    expect([(canvas as { width: number }).width, (canvas as { height: number }).height]).toEqual([64, 36]);
    expect(made[0].ctx.calls.find((c) => c.name === "drawImage")?.args.slice(1)).toEqual([0, 0, 64, 36]);
    await kept.keep("recording", new FakeFrame({}) as unknown as VideoFrame);
    expect(calibration.conversion).toBe("copy");
    expect(calls(1)).toEqual(["putImageData"]);
  });

  it("keeps a frame with alpha on a canvas with alpha, cleared before each draw", async () => {
    const kept = new KeptPictures(seams, new Calibration("draw"));
    for (let i = 0; i < 2; i++) await kept.keep("media:logo.webm", new FakeFrame({ format: "I420A" }) as unknown as VideoFrame);
    expect(made.map((m) => m.alpha)).toEqual([true]);
    expect(calls()).toEqual(["clearRect", "drawImage", "clearRect", "drawImage"]);
  });

  it("copies every frame where copyTo converts and draws none, from the first frame on", async () => {
    // A drawn frame would stay decoded in the engine's image cache.
    const calibration = new Calibration();
    const kept = new KeptPictures(seams, calibration);
    const frames = [1, 2, 3, 4].map(() => new FakeFrame({}));
    for (const f of frames) await kept.keep("recording", f as unknown as VideoFrame);
    expect(calibration.conversion).toBe("copy");
    expect(frames.map((f) => f.copies)).toEqual([1, 1, 1, 1]);
    expect(calls()).toEqual(["putImageData", "putImageData", "putImageData", "putImageData"]);
  });

  it("hands back what is not a VideoFrame as it is, making nothing", async () => {
    const kept = new KeptPictures(seams, new Calibration());
    const bitmap = { width: 10, height: 10 } as unknown as CanvasImageSource;
    expect(await kept.keep("sticker:a.gif", bitmap)).toBe(bitmap);
    expect(made).toEqual([]);
  });
});
