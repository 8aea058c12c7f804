// A sticker's picture as the media cache holds it and the sticker drawer reads it.

export interface StickerMedia {
  kind: "gif" | "image";
  width: number;
  height: number;
  /** The picture to draw at t seconds; a still picture ignores t. */
  frame(t: number): CanvasImageSource;
}
