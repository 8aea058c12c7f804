export { DemuxedFrameSource } from "./demuxed";
export { openInOrder } from "./inOrder";
export { pickFrameSource } from "./pick";
export { SeekFrameSource, seekVideo, type SeekableVideo, type SeekOptions } from "./seek";
export { SequentialFrameSource } from "./sequential";
export { pagePlatform, type DecodePlatform, type FrameSource } from "./types";
