// A RenderEnv for drawer tests: one fixed picture, recorded work canvases, no stickers.
import { recordingContext, type RecordingContext } from "./recordingContext";
import type { RenderEnv, Scratch } from "../render/env";

export function testEnv(picture = { width: 200, height: 100 }) {
  const work = new Map<string, RecordingContext>();
  const source = { ...picture } as unknown as CanvasImageSource;
  const env: RenderEnv = {
    tokens: {},
    image: (key) => (key === "img:/x" ? { source, ...picture } : undefined),
    sticker: () => undefined,
    scratch(name, width, height): Scratch {
      const fresh = !work.has(name);
      if (fresh) work.set(name, recordingContext(width, height));
      const recording = work.get(name)!;
      const ctx = recording.ctx;
      // The recording context answers no image data; the grain tile needs a buffer to fill.
      const withData = new Proxy(ctx, {
        get: (target, key) =>
          key === "createImageData"
            ? (w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) })
            : Reflect.get(target, key),
      });
      return { canvas: { width, height } as Scratch["canvas"], ctx: withData, fresh };
    },
  };
  return { env, work };
}
