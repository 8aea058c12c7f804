export { DecodedFrameSource, FRAME_DEADLINE_MS, type PacketRun, type PacketSource } from "./decoded";
export { openWebm } from "./demuxed";
export { openInOrder } from "./inOrder";
export { pickFrameSource } from "./pick";
export { SeekFrameSource, seekVideo, type SeekableVideo, type SeekOptions } from "./seek";
export { openMp4 } from "./sequential";
export { pagePlatform, type DecodePlatform, type FrameSource } from "./types";
