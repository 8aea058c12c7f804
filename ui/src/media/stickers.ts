// Sticker pictures and animated GIFs, page-wide: each file is loaded once, loads in flight are
// shared, and a failed load is not remembered so the next call tries again.
import type { StickerMedia } from "../model/stickerMedia";
import { GIF_MAX_FRAMES, gifEnds, gifFrameAt, gifFrameMs, gifScale } from "./gifTiming";

/**
 * Pixels all kept frames of one GIF may hold together. Full-size bitmaps of a long 1080p GIF
 * would need gigabytes; above this every frame is decoded smaller by one common factor (the
 * sticker drawer reads only the aspect).
 */
export const GIF_PIXEL_BUDGET = 64_000_000;

export async function decodeGif(bytes: ArrayBuffer, budgetPixels = GIF_PIXEL_BUDGET): Promise<StickerMedia | undefined> {
  if (typeof ImageDecoder === "undefined") return undefined;
  const decoder = new ImageDecoder({ type: "image/gif", data: bytes });
  const bitmaps: ImageBitmap[] = [];
  const durations: number[] = [];
  try {
    await decoder.tracks.ready;
    const n = Math.min(GIF_MAX_FRAMES, decoder.tracks.selectedTrack?.frameCount || 1);
    let scale = 1;
    for (let i = 0; i < n; i++) {
      const { image } = await decoder.decode({ frameIndex: i });
      try {
        if (i === 0) scale = gifScale(image.displayWidth, image.displayHeight, n, budgetPixels);
        const resize =
          scale < 1
            ? {
                resizeWidth: Math.max(1, Math.round(image.displayWidth * scale)),
                resizeHeight: Math.max(1, Math.round(image.displayHeight * scale)),
                resizeQuality: "medium" as const,
              }
            : {};
        bitmaps.push(await createImageBitmap(image, resize));
        durations.push(gifFrameMs(image.duration));
      } finally {
        image.close();
      }
    }
  } catch (error) {
    // The frames made so far hold their pixels until closed.
    for (const bitmap of bitmaps) bitmap.close();
    throw error;
  } finally {
    decoder.close();
  }
  if (bitmaps.length === 0) return undefined;
  const ends = gifEnds(durations);
  return {
    kind: "gif",
    width: bitmaps[0].width,
    height: bitmaps[0].height,
    frame: (t) => bitmaps[gifFrameAt(ends, t)],
  };
}

function loadStill(url: string): Promise<StickerMedia | undefined> {
  return new Promise((resolve) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => resolve({ kind: "image", width: img.naturalWidth, height: img.naturalHeight, frame: () => img });
    img.onerror = () => resolve(undefined);
    img.src = url;
  });
}

async function fetchGif(url: string): Promise<StickerMedia | undefined> {
  try {
    const response = await fetch(url);
    if (!response.ok) return undefined;
    return await decodeGif(await response.arrayBuffer());
  } catch {
    return undefined;
  }
}

const cache = new Map<string, StickerMedia>();
const inFlight = new Map<string, Promise<StickerMedia | undefined>>();

export function loadStickerMedia(file: string, url: string, isGif: boolean): Promise<StickerMedia | undefined> {
  const cached = cache.get(file);
  if (cached) return Promise.resolve(cached);
  const pending = inFlight.get(file);
  if (pending) return pending;
  const load = (async () => {
    try {
      const media = (isGif ? await fetchGif(url) : undefined) ?? (await loadStill(url));
      if (media) cache.set(file, media);
      return media;
    } finally {
      inFlight.delete(file);
    }
  })();
  inFlight.set(file, load);
  return load;
}

export function stickerMedia(file: string): StickerMedia | undefined {
  return cache.get(file);
}
