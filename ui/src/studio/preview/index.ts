export { formatClockTenths, formatTimecode } from "./clock";
export { handleScale, holderSize, previewAspect, previewCanvasSize } from "./size";
export type * from "./types";
