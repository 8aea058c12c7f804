// The sections' video clips and the background clip decoded in order, where their asset URLs are
// known and they open (MP4 or WebM): the frame each export frame shows comes from a decoder that
// walks forward, in place of a seek of the studio's element. A file without a URL, or one that
// cannot be opened or decoded, is left to the studio's preparer (which seeks its element).
import type { FrameSource } from "../media/frames";
import type { Section } from "../model/elements/section";
import { clipFileOf } from "../render/drawers/background";
import { sectionMediaTime } from "../render/drawers/sections/drawSection";
import type { MediaFrame } from "../render/types";
import type { InsertMediaPreparer } from "./exportVideo";

export interface InOrderMedia {
  preparer: InsertMediaPreparer;
  /** Files being decoded in order now. */
  decoded(): string[];
  close(): void;
}

export function inOrderMedia(
  inner: InsertMediaPreparer,
  urls: Readonly<Record<string, string>>,
  background: string,
  open: (url: string) => Promise<FrameSource & { duration?: number }>,
  warn: (...parts: unknown[]) => void,
): InOrderMedia {
  const sources = new Map<string, FrameSource & { duration?: number }>();
  const given = new Set<string>();
  const frames = new Map<string, MediaFrame>();
  const clip = clipFileOf(background);

  const sourceOf = async (file: string) => {
    if (given.has(file)) return sources.get(file);
    given.add(file);
    const url = urls[file];
    if (!url) return undefined;
    try {
      const source = await open(url);
      sources.set(file, source);
      return source;
    } catch (error) {
      warn(`[export] ${file} cannot be decoded in order, seeking instead:`, error instanceof Error ? error.message : error);
      return undefined;
    }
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
      source.close();
      sources.delete(file);
      frames.delete(file);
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
      const d = source?.duration;
      // The background clip loops; a source that does not know its length is the preparer's.
      if (source && d !== undefined && d > 0 && (await show(clip, Math.min(t % d, d - 0.01)))) return;
      await inner.prepareFrame?.(t);
    },
  };

  return {
    preparer,
    decoded: () => [...sources.keys()],
    close() {
      for (const source of sources.values()) source.close();
      sources.clear();
      frames.clear();
    },
  };
}
