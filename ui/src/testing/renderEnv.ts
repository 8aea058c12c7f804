// A RenderEnv for drawer tests: fixed pictures, video frames and stickers, recorded canvases.
// Scratch canvases and caches behave as the page's do: one canvas per name, kept and only ever
// grown; one Map per cache name.
import { recordingContext, type RecordingContext } from "./recordingContext";
import type { StickerMedia } from "../model/stickerMedia";
import type { RenderEnv, Scratch } from "../render/env";
import type { SizedSource } from "../render/types";

type Size = { width: number; height: number };

export interface TestEnvOptions {
  /** Pictures by key besides "img:/x" (which has the first argument's size). */
  images?: Record<string, Size>;
  /** Video frames by file name. */
  media?: Record<string, Size>;
  stickers?: Record<string, StickerMedia>;
  /** Every scratch and new canvas answers null, as on a page that cannot get a 2D context. */
  noCanvas?: boolean;
}

const sized = (size: Size): SizedSource => ({ source: { ...size } as unknown as CanvasImageSource, ...size });

export function testEnv(picture: Size = { width: 200, height: 100 }, options: TestEnvOptions = {}) {
  const work = new Map<string, RecordingContext>();
  /** Every canvas `canvas()` made, in order. */
  const made: RecordingContext[] = [];
  const caches = new Map<string, Map<string, unknown>>();
  const images = new Map(Object.entries({ "img:/x": picture, ...options.images }).map(([k, v]) => [k, sized(v)]));
  const media = new Map(Object.entries(options.media ?? {}).map(([k, v]) => [k, sized(v)]));
  const stickers = new Map(Object.entries(options.stickers ?? {}));
  const env: RenderEnv = {
    tokens: {},
    dpr: 1,
    media: (file) => media.get(file),
    image: (key) => images.get(key),
    sticker: (file) => stickers.get(file),
    canvas(width, height) {
      if (options.noCanvas) return null;
      const recording = recordingContext(width, height);
      made.push(recording);
      return recording.ctx;
    },
    scratch(name, width, height): Scratch | null {
      if (options.noCanvas) return null;
      const fresh = !work.has(name);
      if (fresh) work.set(name, recordingContext(width, height));
      const ctx = work.get(name)!.ctx;
      const canvas = ctx.canvas as unknown as Scratch["canvas"];
      canvas.width = Math.max(canvas.width, width);
      canvas.height = Math.max(canvas.height, height);
      // The recording context answers no image data; the grain tile needs a buffer to fill.
      const withData = new Proxy(ctx, {
        get: (target, key) =>
          key === "createImageData"
            ? (w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) })
            : Reflect.get(target, key),
      });
      return { canvas, ctx: withData, fresh };
    },
    cache<V>(name: string) {
      if (!caches.has(name)) caches.set(name, new Map());
      return caches.get(name) as Map<string, V>;
    },
  };
  return { env, work, made };
}

/** What a frame looked up through an env, by kind, in the order of first lookup. */
export interface Lookups {
  images: Set<string>;
  media: Set<string>;
  stickers: Set<string>;
}

/** The env with every picture, video frame and sticker lookup logged, hit or miss. */
export function loggingEnv(env: RenderEnv): { env: RenderEnv; lookups: Lookups } {
  const lookups: Lookups = { images: new Set(), media: new Set(), stickers: new Set() };
  const logged: RenderEnv = {
    ...env,
    media: (file) => (lookups.media.add(file), env.media(file)),
    image: (key) => (lookups.images.add(key), env.image(key)),
    sticker: (file) => (lookups.stickers.add(file), env.sticker(file)),
  };
  return { env: logged, lookups };
}
