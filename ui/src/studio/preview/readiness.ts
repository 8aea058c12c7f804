// A page-wide count of the media a frame draws from becoming ready: a picture, a sticker, a font,
// a cached video that can show its first frame. The preview composes again when it changes,
// since the same frame drawn before drew nothing (or a fallback) in their place.

let version = 0;
const listeners = new Set<() => void>();

/** Changes whenever something a frame may draw has become ready. */
export function mediaVersion(): number {
  return version;
}

export function mediaBecameReady(): void {
  version++;
  for (const listener of [...listeners]) listener();
}

/** Hears each change of the version; answers the stop. */
export function onMediaReady(listener: () => void): () => void {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/** Counts fonts that finish loading; answers the stop. */
export function followFonts(fonts: Pick<FontFaceSet, "addEventListener" | "removeEventListener"> | undefined): () => void {
  if (!fonts) return () => {};
  fonts.addEventListener("loadingdone", mediaBecameReady);
  return () => fonts.removeEventListener("loadingdone", mediaBecameReady);
}
