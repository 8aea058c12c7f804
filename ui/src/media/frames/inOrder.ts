import type { DecodedFrameSource } from "./decoded";
import { openWebm } from "./demuxed";
import { openMp4 } from "./sequential";
import { errorText, pagePlatform, type DecodePlatform } from "./types";

/**
 * A source decoding the video at url in order: an MP4 through its movie header, else a WebM
 * through the demuxer. Fails with both reasons when neither opens.
 */
export async function openInOrder(url: string, platform: DecodePlatform = pagePlatform()): Promise<DecodedFrameSource> {
  let mp4Error: unknown;
  try {
    return await openMp4(url, platform);
  } catch (error) {
    mp4Error = error;
  }
  try {
    return await openWebm(url, platform);
  } catch (error) {
    throw new Error(`${errorText(mp4Error)}; ${errorText(error)}`, { cause: error });
  }
}
