// The RenderEnv the studio draws with: the page's pictures, canvases and caches, with the
// MediaCache answering for section media and the background clip.
import type { MediaCache } from "../../media/mediaCache";
import { pageMedia } from "../../media/pageMedia";
import type { RenderEnv } from "../../render/env";

export function studioRenderEnv(cache: Pick<MediaCache, "get">, tokens: RenderEnv["tokens"], dpr: number): RenderEnv {
  return { ...pageMedia, media: (file) => cache.get(file), tokens, dpr };
}
