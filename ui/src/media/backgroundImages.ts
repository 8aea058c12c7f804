// Pictures drawn as backdrops ("img:" and a path) and custom cursors ("cur:" and a path), by key.
// A failed load keeps whatever picture the key had.

interface Loaded {
  img: HTMLImageElement;
  url: string;
}

const cache = new Map<string, Loaded>();

/** Resolves, never rejects, once the picture has loaded, failed, or was already loaded from this URL. */
export function loadBackgroundImage(key: string, url: string): Promise<void> {
  if (cache.get(key)?.url === url) return Promise.resolve();
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => {
      cache.set(key, { img, url });
      resolve();
    };
    img.onerror = () => resolve();
    img.src = url;
  });
}

/** The picture for the key once it has loaded with a width above 0. */
export function backgroundImage(key: string): HTMLImageElement | undefined {
  const img = cache.get(key)?.img;
  return img && img.complete && img.naturalWidth > 0 ? img : undefined;
}
