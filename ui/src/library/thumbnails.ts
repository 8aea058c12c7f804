// Tile pictures: a JPEG of a frame near the start of each recording, made one at a time in the
// page and kept in local storage for the next visit.

export const THUMBS_KEY = "pelko.thumbs.v1";
export const MAX_THUMBS = 200;
export const THUMB_WIDTH = 480;
export const THUMB_TIMEOUT_MS = 12_000;
const JPEG_QUALITY = 0.72;

/** Where in a video of `durationSec` seconds its picture is taken. */
export function thumbnailSeekTime(durationSec: number): number {
  const d = Number.isFinite(durationSec) ? durationSec : 0;
  return Math.min(Math.max(0.3, 0.12 * d), Math.max(0, d - 0.1));
}

/** A frame of the video at `url` as a JPEG data URL 480 pixels wide. */
export function grabThumbnail(url: string, doc: Document = document): Promise<string> {
  return new Promise((resolve, reject) => {
    const video = doc.createElement("video");
    video.muted = true;
    video.playsInline = true;
    video.preload = "auto";
    let done = false;
    const finish = (result: () => void) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      video.onloadedmetadata = video.onseeked = video.onerror = null;
      // Letting go of the source frees the decoder now rather than when the element is collected.
      video.removeAttribute("src");
      video.load();
      result();
    };
    const timer = setTimeout(() => finish(() => reject("thumbnail timed out")), THUMB_TIMEOUT_MS);
    video.onerror = () => finish(() => reject("could not decode"));
    video.onloadedmetadata = () => {
      video.currentTime = thumbnailSeekTime(video.duration);
    };
    // "seeked" may come before the frame at the new time can be drawn (the canvas stays empty):
    // look at the middle pixel and try again a little later, within the same time limit.
    const draw = () => {
      const width = Math.max(1, video.videoWidth);
      const height = Math.max(1, video.videoHeight);
      const canvas = doc.createElement("canvas");
      canvas.width = THUMB_WIDTH;
      canvas.height = Math.max(1, Math.round((THUMB_WIDTH * height) / width));
      const ctx = canvas.getContext("2d");
      if (!ctx) return finish(() => reject("no canvas"));
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
      const drawn = ctx.getImageData(canvas.width >> 1, canvas.height >> 1, 1, 1).data[3] > 0;
      if (!drawn && !done) return void setTimeout(draw, 20);
      const data = canvas.toDataURL("image/jpeg", JPEG_QUALITY);
      finish(() => resolve(data));
    };
    video.onseeked = draw;
    video.src = url;
  });
}

type Callback = (image: string | null) => void;

export interface ThumbnailDeps {
  storage: () => Pick<Storage, "getItem" | "setItem"> | null;
  grab: (url: string) => Promise<string>;
}

// The cache of made pictures by recording id, in the order they were made; grabs wait in one
// queue, so a thousand tiles entering the view decode one video at a time.
export class ThumbnailStore {
  private entries: Map<string, string> | null = null;
  private readonly pending = new Map<string, Set<Callback>>();
  private readonly failed = new Set<string>();
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly deps: ThumbnailDeps) {}

  private load(): Map<string, string> {
    if (this.entries) return this.entries;
    this.entries = new Map();
    try {
      const parsed: unknown = JSON.parse(this.deps.storage()?.getItem(THUMBS_KEY) ?? "{}");
      if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) {
        for (const [id, image] of Object.entries(parsed)) if (typeof image === "string") this.entries.set(id, image);
      }
    } catch {
      // an unreadable cache starts empty
    }
    return this.entries;
  }

  private store(): void {
    const entries = this.load();
    for (const id of entries.keys()) {
      if (entries.size <= MAX_THUMBS) break;
      entries.delete(id);
    }
    try {
      this.deps.storage()?.setItem(THUMBS_KEY, JSON.stringify(Object.fromEntries(entries)));
    } catch {
      // a full quota keeps the pictures in memory for this page's life
    }
  }

  cached(id: string): string | null {
    return this.load().get(id) ?? null;
  }

  hasFailed(id: string): boolean {
    return this.failed.has(id);
  }

  /**
   * The cached picture at once, else a grab queued behind the earlier ones; a failure gives null
   * and is not retried. Returns a function that stops `callback` from being called.
   */
  request(id: string, url: string, callback: Callback): () => void {
    const image = this.cached(id);
    if (image !== null || this.failed.has(id)) {
      callback(image);
      return () => undefined;
    }
    let waiting = this.pending.get(id);
    const queued = waiting !== undefined;
    if (!waiting) {
      waiting = new Set();
      this.pending.set(id, waiting);
    }
    waiting.add(callback);
    if (!queued) {
      this.queue = this.queue.then(async () => {
        let result: string | null = null;
        try {
          result = await this.deps.grab(url);
          this.load().set(id, result);
          this.store();
        } catch {
          this.failed.add(id);
        }
        const callbacks = this.pending.get(id) ?? new Set();
        this.pending.delete(id);
        for (const call of callbacks) call(result);
      });
    }
    const mine = waiting;
    return () => {
      mine.delete(callback);
    };
  }

  forget(id: string): void {
    this.failed.delete(id);
    if (this.load().delete(id)) this.store();
  }
}

function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export const thumbnails = new ThumbnailStore({ storage: pageStorage, grab: (url) => grabThumbnail(url) });

export const requestThumbnail = (id: string, url: string, callback: Callback) => thumbnails.request(id, url, callback);
export const forgetThumbnail = (id: string) => thumbnails.forget(id);
