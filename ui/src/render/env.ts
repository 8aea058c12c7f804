// What a frame may read besides its inputs. Everything here is resolved before drawing starts,
// so a drawer never touches the page.
import type { StickerMedia } from "../model/stickerMedia";
import type { Ctx2D } from "./types";

/** A decoded picture and its natural size. */
export interface LoadedPicture {
  source: CanvasImageSource;
  width: number;
  height: number;
}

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
  /** A loaded picture by cache key ("img:" or "cur:" and a path); undefined while loading or after a failure. */
  image(key: string): LoadedPicture | undefined;
  /** A sticker's decoded media by file name; undefined until loaded. Drawers never wait. */
  sticker(file: string): StickerMedia | undefined;
  /** The named work canvas, at least width × height; null when no 2D context can be had. */
  scratch(name: string, width: number, height: number): Scratch | null;
}
