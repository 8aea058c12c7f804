// The preview's sizes as the editor renders them, and its media cache kept in step with the edit.
import { useEffect, useMemo, useState, type RefObject } from "react";
import { pixelRatio } from "../../base/pixelRatio";
import { recordingFileUrl } from "../../bridge/assets";
import { MediaCache, wantedMedia, type MediaElementFactory } from "../../media/mediaCache";
import type { Section } from "../../model/elements/section";
import { mediaBecameReady } from "./readiness";
import { handleScale, holderSize, previewCanvasSize } from "./size";
import type { Size } from "./types";

export interface PreviewSize {
  /** The canvas's on-screen size; null until the area has been measured. */
  holder: Size | null;
  /** The canvas's backing size. */
  canvas: Size;
  /** On-screen pixels per canvas pixel. */
  scale: number;
  dpr: number;
}

const currentRatio = (): number => pixelRatio(typeof window === "undefined" ? undefined : window.devicePixelRatio);

/** The device pixel ratio, followed through a media query re-armed after each change. */
export function useDevicePixelRatio(): number {
  const [dpr, setDpr] = useState(currentRatio);
  useEffect(() => {
    if (typeof matchMedia !== "function") return;
    let query: MediaQueryList | null = null;
    const arm = () => {
      query?.removeEventListener("change", changed);
      query = matchMedia(`(resolution: ${currentRatio()}dppx)`);
      query.addEventListener("change", changed);
    };
    // The query matches one ratio only, so a change means a new ratio and a new query.
    function changed() {
      setDpr(currentRatio());
      arm();
    }
    arm();
    setDpr(currentRatio());
    return () => query?.removeEventListener("change", changed);
  }, []);
  return dpr;
}

const sameSize = (a: Size | null, b: Size | null): boolean => a === b || (a !== null && b !== null && a.w === b.w && a.h === b.h);

/** The holder and canvas sizes for the preview area `area` showing `aspect`, measured at once and on every resize. */
export function usePreviewSize(area: RefObject<HTMLElement | null>, aspect: number): PreviewSize {
  const [holder, setHolder] = useState<Size | null>(null);
  const dpr = useDevicePixelRatio();
  useEffect(() => {
    const element = area.current;
    if (!element) return;
    const measure = () => {
      const next = holderSize(element.clientWidth, element.clientHeight, aspect);
      if (next) setHolder((prev) => (sameSize(prev, next) ? prev : next));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [area, aspect]);
  return useMemo(() => {
    const canvas = previewCanvasSize(aspect, holder?.w ?? null, holder?.h ?? null, dpr);
    return { holder, canvas, scale: handleScale(holder, canvas), dpr };
  }, [aspect, holder, dpr]);
}

/** The page's elements, each telling the preview when it can first be drawn. */
export const readyTellingElements: MediaElementFactory = {
  image() {
    const img = new Image();
    img.addEventListener("load", mediaBecameReady);
    return img;
  },
  video() {
    const video = document.createElement("video");
    video.addEventListener("loadeddata", mediaBecameReady);
    return video;
  },
};

/** The editor's MediaCache for the recordings folder `dir`, holding what the sections and the background want; released on close. */
export function useMediaCache(dir: string, sections: readonly Section[], background: string): MediaCache {
  const cache = useMemo(() => new MediaCache((file) => recordingFileUrl(dir, file), readyTellingElements), [dir]);
  useEffect(() => () => cache.clear(), [cache]);
  useEffect(() => cache.update(wantedMedia(sections, background)), [cache, sections, background]);
  return cache;
}
