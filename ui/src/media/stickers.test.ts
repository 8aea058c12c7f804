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
