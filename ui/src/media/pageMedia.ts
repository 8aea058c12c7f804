// The pictures and work canvases a frame reads, as the RenderEnv hands them to drawers.
import { backgroundImage } from "./backgroundImages";
import { scratchCanvas } from "./scratch";
import { stickerMedia } from "./stickers";

export const pageMedia = {
  image(key: string) {
    const img = backgroundImage(key);
    return img && { source: img, width: img.naturalWidth, height: img.naturalHeight };
  },
  sticker: stickerMedia,
  scratch: scratchCanvas,
};
