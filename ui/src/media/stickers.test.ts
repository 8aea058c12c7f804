import { afterEach, describe, expect, it, vi } from "vitest";

// A stand-in picture element: loads when its source is set, fails for URLs containing "bad".
class FakeImage {
  static made = 0;
  crossOrigin = "";
  naturalWidth = 40;
  naturalHeight = 20;
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  set src(url: string) {
    FakeImage.made++;
    queueMicrotask(() => (url.includes("bad") ? this.onerror : this.onload)?.());
  }
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

async function fresh() {
  FakeImage.made = 0;
  vi.stubGlobal("Image", FakeImage);
  return import("./stickers");
}

describe("loadStickerMedia", () => {
  it("shares one load between two callers, then answers from the cache", async () => {
    const { loadStickerMedia, stickerMedia } = await fresh();
    const fetch = vi.fn(async () => new Response(new Uint8Array([1, 2, 3])));
    vi.stubGlobal("fetch", fetch);
    const [a, b] = await Promise.all([loadStickerMedia("s.gif", "u/s.gif", true), loadStickerMedia("s.gif", "u/s.gif", true)]);
    expect(fetch).toHaveBeenCalledTimes(1);
    // No GIF decoder here: the file falls back to a still picture.
    expect(a).toBe(b);
    expect(a).toMatchObject({ kind: "image", width: 40, height: 20 });
    expect(stickerMedia("s.gif")).toBe(a);
    await loadStickerMedia("s.gif", "u/s.gif", true);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(FakeImage.made).toBe(1);
  });

  it("does not remember a failure, so the next call tries again", async () => {
    const { loadStickerMedia, stickerMedia } = await fresh();
    expect(await loadStickerMedia("p.png", "u/bad.png", false)).toBeUndefined();
    expect(stickerMedia("p.png")).toBeUndefined();
    expect(await loadStickerMedia("p.png", "u/p.png", false)).toMatchObject({ kind: "image" });
    expect(FakeImage.made).toBe(2);
  });
});

// A GIF decoder over `frames` frames that fails where the case says, counting what it made and closed.
function brokenGif(frames: number, failAt: { decode?: number; bitmap?: number }) {
  const made = { images: 0, imagesClosed: 0, bitmaps: [] as { closed: boolean }[], decoderClosed: false };
  class FakeDecoder {
    tracks = { ready: Promise.resolve(), selectedTrack: { frameCount: frames } };
    async decode({ frameIndex }: { frameIndex: number }) {
      if (frameIndex === failAt.decode) throw new DOMException("bad frame", "EncodingError");
      made.images++;
      return {
        image: { displayWidth: 8, displayHeight: 6, duration: 50_000, index: frameIndex, close: () => made.imagesClosed++ },
      };
    }
    close() {
      made.decoderClosed = true;
    }
  }
  vi.stubGlobal("ImageDecoder", FakeDecoder);
  vi.stubGlobal("createImageBitmap", async (image: { index: number }) => {
    if (image.index === failAt.bitmap) throw new Error("out of memory");
    const bitmap = { width: 8, height: 6, closed: false, close: () => (bitmap.closed = true) };
    made.bitmaps.push(bitmap);
    return bitmap;
  });
  return made;
}

describe("decodeGif", () => {
  it("keeps every frame of a GIF that decodes whole, open", async () => {
    const { decodeGif } = await fresh();
    const made = brokenGif(3, {});
    const media = await decodeGif(new ArrayBuffer(8));
    expect(media).toMatchObject({ kind: "gif", width: 8, height: 6 });
    expect(media!.frame(0.12)).toBe(made.bitmaps[2]);
    expect(made.bitmaps.map((b) => b.closed)).toEqual([false, false, false]);
    expect([made.imagesClosed, made.decoderClosed]).toEqual([3, true]);
  });

  it.each([
    ["the first frame does not decode", 4, { decode: 0 }, 0],
    ["a frame midway does not decode", 4, { decode: 2 }, 2],
    ["a frame midway does not become a bitmap", 4, { bitmap: 3 }, 3],
  ])("closes what it made when %s", async (_, frames, failAt, bitmaps) => {
    const { decodeGif, loadStickerMedia } = await fresh();
    const made = brokenGif(frames, failAt);
    await expect(decodeGif(new ArrayBuffer(8))).rejects.toThrow();
    expect(made.bitmaps).toHaveLength(bitmaps);
    expect(made.bitmaps.every((b) => b.closed)).toBe(true);
    expect([made.imagesClosed, made.decoderClosed]).toEqual([made.images, true]);
    // The sticker then shows as a still picture.
    vi.stubGlobal("fetch", async () => new Response(new Uint8Array([1])));
    expect(await loadStickerMedia("g.gif", "u/g.gif", true)).toMatchObject({ kind: "image" });
  });
});
