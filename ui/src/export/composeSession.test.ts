import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Calibration, KeptPictures, type KeptSeams } from "../media/keptPicture";
import { buildEditTimeline } from "../model/editList";
import type { Project } from "../model/project";
import { recordingContext } from "../testing/recordingContext";
import { REFERENCE_H, REFERENCE_W, WEBCAM_H, WEBCAM_W, referenceComposeInput, referenceProject } from "../testing/reference";
import type { ComposeJob, ComposeSetup } from "./composePool";
import { ComposeSession } from "./composeSession";

// A worker's engine on fakes: canvases whose contexts record their calls, decoded frames that
// say whether they were closed, and every frame-sized allocation counted where the worker's code
// makes it (canvases made or resized, ImageData, large pixel arrays and buffers).
const LARGE_BYTES = 256 * 1024;
const made = { canvases: 0, resized: 0, imageData: 0, arrays: 0, buffers: 0 };
let copyHonoursFormat = true;
const drawnSources: unknown[] = [];

class FakeVideoFrame {
  closed = false;
  readonly format = "I420";
  readonly visibleRect: { width: number; height: number };
  constructor(
    readonly displayWidth: number,
    readonly displayHeight: number,
  ) {
    this.visibleRect = { width: displayWidth, height: displayHeight };
  }
  allocationSize(options?: { format?: string }) {
    const pixels = this.displayWidth * this.displayHeight;
    return copyHonoursFormat && options?.format === "RGBA" ? pixels * 4 : pixels * 1.5;
  }
  async copyTo(destination: Uint8ClampedArray) {
    if (this.closed) throw new Error("copyTo of a closed frame");
    if (!copyHonoursFormat) return [{ offset: 0, stride: this.displayWidth }];
    expect(destination.length).toBe(this.displayWidth * this.displayHeight * 4);
    return [{ offset: 0, stride: this.displayWidth * 4 }];
  }
  close() {
    this.closed = true;
  }
}

class FakeBitmap {
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}
  close() {}
}

class FakeCanvas {
  private w: number;
  private h: number;
  constructor(width: number, height: number) {
    made.canvases++;
    [this.w, this.h] = [width, height];
  }
  get width() {
    return this.w;
  }
  set width(v: number) {
    if (v !== this.w) made.resized++;
    this.w = v;
  }
  get height() {
    return this.h;
  }
  set height(v: number) {
    if (v !== this.h) made.resized++;
    this.h = v;
  }
  getContext() {
    const { ctx } = recordingContext(this.w, this.h);
    return new Proxy(ctx, {
      get: (target, key) => {
        if (key === "canvas") return this;
        if (key === "drawImage")
          return (source: unknown, ...rest: unknown[]) => {
            if (source instanceof FakeVideoFrame) {
              if (source.closed) throw new Error("drawImage of a closed frame");
            }
            drawnSources.push(source);
            return (target.drawImage as (...a: unknown[]) => void)(source, ...rest);
          };
        if (key === "getImageData" || key === "createImageData")
          return (...args: number[]) => {
            const [w, h] = args.length >= 4 ? [args[2], args[3]] : [args[0], args[1]];
            if (w * h * 4 >= LARGE_BYTES) made.imageData++;
            return { data: new NativeClamped(w * h * 4), width: w, height: h };
          };
        return Reflect.get(target, key);
      },
    });
  }
  transferToImageBitmap() {
    return new FakeBitmap(this.w, this.h);
  }
}

class CountingImageData {
  constructor(
    readonly data: Uint8ClampedArray,
    readonly width: number,
    readonly height: number,
  ) {
    made.imageData++;
  }
}

const NativeClamped = Uint8ClampedArray;
class CountingClamped extends NativeClamped {
  constructor(...args: unknown[]) {
    super(...(args as [number]));
    if (this.byteLength >= LARGE_BYTES && typeof args[0] === "number") made.arrays++;
  }
}
const NativeBuffer = ArrayBuffer;
class CountingBuffer extends NativeBuffer {
  constructor(bytes: number) {
    super(bytes);
    if (bytes >= LARGE_BYTES) made.buffers++;
  }
}

const fakeSeams: KeptSeams = {
  canvas: (w, h) => new OffscreenCanvas(w, h).getContext("2d") as OffscreenCanvasRenderingContext2D,
  imageData: (data, w, h) => new ImageData(data, w, h),
  pixels: (bytes) => new Uint8ClampedArray(bytes) as Uint8ClampedArray<ArrayBuffer>,
};

beforeEach(() => {
  Object.assign(made, { canvases: 0, resized: 0, imageData: 0, arrays: 0, buffers: 0 });
  copyHonoursFormat = true;
  drawnSources.length = 0;
  vi.stubGlobal("OffscreenCanvas", FakeCanvas);
  vi.stubGlobal("VideoFrame", FakeVideoFrame);
  vi.stubGlobal("ImageBitmap", FakeBitmap);
  vi.stubGlobal("ImageData", CountingImageData);
  vi.stubGlobal("Uint8ClampedArray", CountingClamped);
  vi.stubGlobal("ArrayBuffer", CountingBuffer);
});
afterEach(() => vi.unstubAllGlobals());

// The reference edit, its section card showing a clip.
const CLIP = "clip-card.mp4";
const [CLIP_W, CLIP_H] = [1280, 720];
function clipProject(): Project {
  const project = referenceProject();
  project.inserts = project.inserts.map((s) => ({
    ...s,
    kind: "media",
    media: [{ file: CLIP, kind: "video", caption: "" }],
  }));
  return project;
}

function session(calibration: Calibration) {
  const project = clipProject();
  const input = referenceComposeInput(project);
  const entries = buildEditTimeline(project.clips, project.inserts).entries;
  const setup: ComposeSetup = {
    W: 1920,
    H: 1080,
    project: input,
    track: input.track,
    entries,
    background: { key: project.style.background, blur: project.style.bgBlur, dim: project.style.bgDim },
  };
  const s = new ComposeSession(setup, async () => [], new KeptPictures(fakeSeams, calibration));
  return { s, entries };
}

// Frame i alternates between the first clip (recording and webcam, a held zoom, a callout) and
// the card (its clip), each in a stretch where nothing new comes into the frame.
function job(i: number, entries: ReturnType<typeof session>["entries"]): { job: ComposeJob; frames: FakeVideoFrame[] } {
  const card = entries.findIndex((e) => e.kind === "insert");
  if (i % 2 === 1) {
    const clip = new FakeVideoFrame(CLIP_W, CLIP_H);
    const media: ComposeJob["media"] = [[CLIP, { source: clip as never, width: CLIP_W, height: CLIP_H }]];
    return { job: { index: i, entry: card, t: 0.8 + i / 300, time: 19.5, media, images: [], stickers: [] }, frames: [clip] };
  }
  const [picture, webcam] = [new FakeVideoFrame(REFERENCE_W, REFERENCE_H), new FakeVideoFrame(WEBCAM_W, WEBCAM_H)];
  return {
    job: {
      index: i,
      entry: 0,
      t: 6 + i / 60,
      time: 6 + i / 60,
      picture: { source: picture as never, width: REFERENCE_W, height: REFERENCE_H },
      webcam: { source: webcam as never, width: WEBCAM_W, height: WEBCAM_H },
      media: [],
      images: [],
      stickers: [],
    },
    frames: [picture, webcam],
  };
}

describe("a composing worker's frames", () => {
  it.each([
    { engine: "copyTo honouring the format", honours: true, chosen: "copy" },
    { engine: "copyTo ignoring the format", honours: false, chosen: "draw" },
  ])("$engine: the 100 frames after the first ones make no canvas and no frame-sized buffer", async (c) => {
    copyHonoursFormat = c.honours;
    const calibration = new Calibration();
    const { s, entries } = session(calibration);
    for (let i = 0; i < 8; i++) await s.compose(job(i, entries).job);
    expect(calibration.conversion).toBe(c.chosen);
    Object.assign(made, { canvases: 0, resized: 0, imageData: 0, arrays: 0, buffers: 0 });
    for (let i = 8; i < 108; i++) await s.compose(job(i, entries).job);
    expect(made).toEqual({ canvases: 0, resized: 0, imageData: 0, arrays: 0, buffers: 0 });
  });

  it.each([true, false])(
    "closes every decoded frame before drawing, and draws each picture from its kept canvas (copyTo honours the format: %s)",
    async (honours) => {
      copyHonoursFormat = honours;
      const { s, entries } = session(new Calibration());
      for (let i = 0; i < 12; i++) {
        const { job: j, frames } = job(i, entries);
        drawnSources.length = 0;
        // A drawer reading a frame after it was closed would throw here.
        await s.compose(j);
        expect(frames.every((f) => f.closed)).toBe(true);
        for (const f of frames) {
          const kept = drawnSources.filter(
            (d) => d instanceof FakeCanvas && d.width === f.displayWidth && d.height === f.displayHeight,
          );
          expect(kept.length, `frame ${i}, ${f.displayWidth}x${f.displayHeight}`).toBeGreaterThan(0);
        }
      }
    },
  );
});
