// The pictures, video frames, canvases and caches a frame reads, as the RenderEnv hands them to drawers.
import { backgroundImage } from "./backgroundImages";
import { mediaFrame, namedCache } from "./mediaFrames";
import { newCanvas, scratchCanvas } from "./scratch";
import { stickerMedia } from "./stickers";

// Everything RenderEnv holds except the tokens and dpr, which the caller resolves per frame.
export const pageMedia = {
  media: mediaFrame,
  image(key: string) {
    const img = backgroundImage(key);
    return img && { source: img, width: img.naturalWidth, height: img.naturalHeight };
  },
  sticker: stickerMedia,
  canvas: newCanvas,
  scratch: scratchCanvas,
  cache: namedCache,
};
