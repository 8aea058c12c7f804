// What a frame may read besides its inputs. Everything here is resolved before drawing starts,
// so a drawer never touches the page.
import type { StickerMedia } from "../model/stickerMedia";
import type { Ctx2D, MediaFrame, SizedSource } from "./types";

/** A decoded picture and its natural size. */
export type LoadedPicture = SizedSource;

/** A page-wide work canvas, kept between frames and only ever grown. */
export interface Scratch {
  canvas: CanvasImageSource & { width: number; height: number };
  ctx: Ctx2D;
  /** True the first time the canvas is handed out, so one-off content (a tile) is built once. */
  fresh: boolean;
}

export interface RenderEnv {
  /** Design tokens by name ("--accent"), resolved to their values (canvas drawing cannot use var()). */
  tokens: Readonly<Record<string, string>>;
  /** An imported video's frame for this time by file name; undefined until one is decoded. */
  media(file: string): MediaFrame | undefined;
  /** A loaded picture by cache key ("img:" or "cur:" and a path); undefined while loading or after a failure. */
  image(key: string): LoadedPicture | undefined;
  /** A sticker's decoded media by file name; undefined until loaded. Drawers never wait. */
  sticker(file: string): StickerMedia | undefined;
  /** A new canvas of width × height, its 2D context; null when none can be had. */
  canvas(width: number, height: number): Ctx2D | null;
  /** The named work canvas, kept between frames and grown to at least width × height; null when no 2D context can be had. */
  scratch(name: string, width: number, height: number): Scratch | null;
  /**
   * The named cache, the same Map on every call for the page's life; its keys must name every
   * input of what they hold. One name holds one kind of value.
   */
  cache<V>(name: string): Map<string, V>;
  /** Device pixels per CSS pixel of the preview; no drawer reads it (frames are drawn in canvas pixels). */
  dpr: number;
}
