import { SeekFrameSource, type SeekableVideo, type SeekOptions } from "./seek";
import { openMp4 } from "./sequential";
import { errorText, pagePlatform, type DecodePlatform, type FrameSource } from "./types";

/** Decoding in order when the recording's MP4 opens here, else seeking the studio's element. */
export async function pickFrameSource(
  video: SeekableVideo,
  url: string | null | undefined,
  platform: DecodePlatform = pagePlatform(),
  seekOptions: SeekOptions = {},
): Promise<FrameSource> {
  if (url) {
    try {
      const source = await openMp4(url, platform);
      if (source.width > 0 && source.height > 0) return source;
      source.close();
    } catch (error) {
      console.warn("[export] sequential decode unavailable, seeking instead:", errorText(error));
    }
  }
  return new SeekFrameSource(video, 0, seekOptions);
}
