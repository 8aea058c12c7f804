import { DemuxedFrameSource } from "./demuxed";
import { SequentialFrameSource } from "./sequential";
import { errorText, pagePlatform, type DecodePlatform, type FrameSource } from "./types";

/**
 * A source decoding the video at url in order: an MP4 through its movie header, else a WebM
 * through the demuxer. Fails with both reasons when neither opens.
 */
export async function openInOrder(url: string, platform: DecodePlatform = pagePlatform()): Promise<FrameSource> {
  let mp4Error: unknown;
  try {
    return await SequentialFrameSource.open(url, platform);
  } catch (error) {
    mp4Error = error;
  }
  try {
    return await DemuxedFrameSource.open(url, platform);
  } catch (error) {
    throw new Error(`${errorText(mp4Error)}; ${errorText(error)}`, { cause: error });
  }
}
