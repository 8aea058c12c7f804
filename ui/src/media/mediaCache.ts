// The studio's section media and background clip: one element per file of the recordings folder,
// made when a section or the background first wants it and released when none does any more.
import type { Section } from "../model/elements/section";
import type { MediaFrame } from "./mediaFrames";

export type MediaKind = "image" | "video";

export interface WantedMedia {
  file: string;
  kind: MediaKind;
}

export interface CachedMedia {
  element: HTMLImageElement | HTMLVideoElement;
  kind: MediaKind;
}

/** Makes the elements; the page's by default, fakes in tests. */
export interface MediaElementFactory {
  image(): HTMLImageElement;
  video(): HTMLVideoElement;
}

const pageElements: MediaElementFactory = {
  image: () => new Image(),
  video: () => document.createElement("video"),
};

/** What the sections and the background show: each section's media, background picture and logo, and a "vid:" backdrop. */
export function wantedMedia(sections: readonly Section[], background: string): WantedMedia[] {
  const wanted = new Map<string, MediaKind>();
  const want = (file: string, kind: MediaKind) => {
    if (file && !wanted.has(file)) wanted.set(file, kind);
  };
  for (const s of sections) {
    for (const item of s.media) want(item.file, item.kind === "video" ? "video" : "image");
    want(s.bgImage, "image");
    want(s.logo, "image");
  }
  if (background.startsWith("vid:")) want(background.slice(4), "video");
  return [...wanted].map(([file, kind]) => ({ file, kind }));
}

function release(entry: CachedMedia): void {
  if (entry.kind !== "video") return;
  const video = entry.element as HTMLVideoElement;
  video.pause();
  video.removeAttribute("src");
  video.load();
}

export class MediaCache {
  private readonly entries = new Map<string, CachedMedia>();

  /** `urlOf` gives a file's asset URL. */
  constructor(
    private readonly urlOf: (file: string) => string,
    private readonly make: MediaElementFactory = pageElements,
  ) {}

  /** Makes what is wanted and not cached yet, and drops what is no longer wanted. */
  update(wanted: readonly WantedMedia[]): void {
    const kinds = new Map(wanted.map((w) => [w.file, w.kind]));
    for (const [file, entry] of this.entries) {
      if (kinds.get(file) === entry.kind) continue;
      release(entry);
      this.entries.delete(file);
    }
    for (const [file, kind] of kinds) if (!this.entries.has(file)) this.entries.set(file, this.create(file, kind));
  }

  /** The file's picture or current video frame once it can be drawn; undefined until then. */
  get(file: string): MediaFrame | undefined {
    const entry = this.entries.get(file);
    if (!entry) return undefined;
    if (entry.kind === "image") {
      const img = entry.element as HTMLImageElement;
      return img.complete && img.naturalWidth > 0
        ? { source: img, width: img.naturalWidth, height: img.naturalHeight }
        : undefined;
    }
    const video = entry.element as HTMLVideoElement;
    return video.readyState >= 2
      ? { source: video, width: video.videoWidth || 1280, height: video.videoHeight || 720 }
      : undefined;
  }

  /** The file's video element, for playback to keep in step. */
  video(file: string): HTMLVideoElement | null {
    const entry = this.entries.get(file);
    return entry?.kind === "video" ? (entry.element as HTMLVideoElement) : null;
  }

  /** The files held, for the export's preparer and for tests. */
  files(): string[] {
    return [...this.entries.keys()];
  }

  /** Releases everything (the editor closes). */
  clear(): void {
    for (const entry of this.entries.values()) release(entry);
    this.entries.clear();
  }

  private create(file: string, kind: MediaKind): CachedMedia {
    if (kind === "image") {
      const img = this.make.image();
      img.crossOrigin = "anonymous";
      img.src = this.urlOf(file);
      return { element: img, kind };
    }
    const video = this.make.video();
    video.crossOrigin = "anonymous";
    video.preload = "auto";
    video.muted = true;
    video.loop = false;
    video.src = this.urlOf(file);
    return { element: video, kind };
  }
}
