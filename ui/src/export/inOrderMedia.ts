// The sections' video clips and the background clip decoded in order, where their asset URLs are
// known and they open (MP4 or WebM): the frame each export frame shows comes from a decoder that
// walks forward, in place of a seek of the studio's element. A file without a URL, or one that
// cannot be opened or decoded, is left to the studio's preparer (which seeks its element) and is
// named in `sources`. A clip's source is closed once the last entry showing it is done, so the
// streaming reads open at once stay within what a host allows.
import type { DecodedFrameSource, FrameSource } from "../media/frames";
import type { EditEntry } from "../model/editList";
import type { Section } from "../model/elements/section";
import { clipFileOf } from "../render/drawers/background";
import { sectionMediaTime } from "../render/drawers/sections/drawSection";
import type { MediaFrame } from "../render/types";
import type { InsertMediaPreparer } from "./types";

/** A source decoding in order; it knows its length (the looping background needs it). */
export type InOrderSource = FrameSource & Pick<DecodedFrameSource, "duration">;

export interface InOrderMedia {
  preparer: InsertMediaPreparer;
  /** Every video file asked for: decoded in order, or seeked by the studio's preparer. */
  sources(): Record<string, "decode" | "seek">;
  /** Entry `e` is done: the clips no later entry shows are closed. */
  entryDone(e: number): void;
  close(): void;
}

const videoFiles = (section: Section) => section.media.filter((m) => m.kind === "video").map((m) => m.file);

/** The last entry that shows each section clip: its own section, or a video entry an overlay spans. */
export function lastEntries(entries: readonly EditEntry[], inserts: readonly Section[]): Map<string, number> {
  const last = new Map<string, number>();
  entries.forEach((entry, e) => {
    if (entry.kind === "insert") {
      for (const file of videoFiles(entry.insert)) last.set(file, e);
      return;
    }
    for (const s of inserts) {
      if (s.mode !== "overlay" || s.at > entry.end || s.at + s.duration < entry.start) continue;
      for (const file of videoFiles(s)) last.set(file, e);
    }
  });
  return last;
}

export function inOrderMedia(
  inner: InsertMediaPreparer,
  urls: Readonly<Record<string, string>>,
  background: string,
  open: (url: string) => Promise<InOrderSource>,
  warn: (...parts: unknown[]) => void,
  last: ReadonlyMap<string, number> = new Map(),
): InOrderMedia {
  const sources = new Map<string, InOrderSource>();
  const kinds: Record<string, "decode" | "seek"> = {};
  const frames = new Map<string, MediaFrame>();
  const clip = clipFileOf(background);

  const sourceOf = async (file: string) => {
    if (file in kinds) return sources.get(file);
    kinds[file] = "seek";
    const url = urls[file];
    if (!url) return undefined;
    try {
      const source = await open(url);
      sources.set(file, source);
      kinds[file] = "decode";
      return source;
    } catch (error) {
      warn(`[export] ${file} cannot be decoded in order, seeking instead:`, error instanceof Error ? error.message : error);
      return undefined;
    }
  };

  const drop = (file: string) => {
    sources.get(file)?.close();
    sources.delete(file);
    frames.delete(file);
  };

  // The frame of file at t; false when the file is the preparer's (no URL, or decoding failed).
  const show = async (file: string, t: number): Promise<boolean> => {
    const source = await sourceOf(file);
    if (!source) return false;
    try {
      frames.set(file, { source: await source.at(t), width: source.width, height: source.height });
      return true;
    } catch (error) {
      warn(`[export] ${file} decode failed, seeking instead:`, error instanceof Error ? error.message : error);
      drop(file);
      kinds[file] = "seek";
      return false;
    }
  };

  const preparer: InsertMediaPreparer = {
    get: (file) => frames.get(file) ?? inner.get(file),
    async prepare(section: Section, local: number) {
      let left = false;
      for (let i = 0; i < section.media.length; i++) {
        const item = section.media[i];
        if (item.kind !== "video") continue;
        if (!(await show(item.file, sectionMediaTime(section, i, local)))) left = true;
      }
      if (left) await inner.prepare(section, local);
    },
    async prepareFrame(t: number) {
      const source = clip ? await sourceOf(clip) : undefined;
      const d = source?.duration ?? 0;
      // The background clip loops; one that states no length is the preparer's.
      if (source && d > 0 && (await show(clip, Math.min(t % d, d - 0.01)))) return;
      if (source && !(d > 0)) {
        drop(clip);
        kinds[clip] = "seek";
      }
      await inner.prepareFrame?.(t);
    },
  };

  return {
    preparer,
    sources: () => ({ ...kinds }),
    entryDone(e) {
      for (const [file, at] of last) if (at <= e && file !== clip && sources.has(file)) drop(file);
    },
    close() {
      for (const source of sources.values()) source.close();
      sources.clear();
      frames.clear();
    },
  };
}
