// The current frame of each imported video that is playing, by file name, and the page's caches
// of drawn pictures: what RenderEnv.media and RenderEnv.cache answer.

/** A video frame and its size in pixels. */
export interface MediaFrame {
  source: CanvasImageSource;
  width: number;
  height: number;
}

const frames = new Map<string, MediaFrame>();
const caches = new Map<string, Map<string, unknown>>();

/** Sets (or, with null, clears) the frame the next drawn frame sees for a file. */
export function setMediaFrame(file: string, frame: MediaFrame | null): void {
  if (frame) frames.set(file, frame);
  else frames.delete(file);
}

export function mediaFrame(file: string): MediaFrame | undefined {
  return frames.get(file);
}

export function namedCache<V>(name: string): Map<string, V> {
  let cache = caches.get(name);
  if (!cache) caches.set(name, (cache = new Map()));
  return cache as Map<string, V>;
}
