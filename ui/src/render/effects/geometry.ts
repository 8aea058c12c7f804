// Where an effect's fields land on the canvas: the picture card, the zoom crop and the pointer.
import type { Effect } from "../../model/elements/effect";
import { pointerAt } from "../camera/pointer";
import type { CropRect, PointerTrack, Rect } from "../types";

/** What the compositor hands the region drawers. */
export interface PictureGeometry {
  /** The picture card on the canvas. */
  ox: number;
  oy: number;
  dw: number;
  dh: number;
  /** The part of the picture the zoom camera shows, picture pixels. */
  crop: CropRect;
  /** Where the picture starts inside the source frame. */
  offX: number;
  offY: number;
  /** The picture's size in pixels. */
  vw: number;
  vh: number;
}

export interface PictureMapper {
  /** Picture fraction → canvas pixels. */
  mapX(a: number): number;
  mapY(a: number): number;
  /** Canvas pixels per picture pixel. */
  scale: number;
}

export interface Point {
  x: number;
  y: number;
}

export function pictureMapper(g: PictureGeometry): PictureMapper {
  return {
    mapX: (a) => g.ox + ((a * g.vw - g.crop.sx) / g.crop.sw) * g.dw,
    mapY: (a) => g.oy + ((a * g.vh - g.crop.sy) / g.crop.sh) * g.dh,
    scale: g.dw / g.crop.sw,
  };
}

/** The shorter side of the card: the unit effect sizes are given in. */
export const unitOf = (g: PictureGeometry): number => Math.min(g.dw, g.dh);

/** The region on the canvas. A region stored with a negative width or height is the same rectangle. */
export function regionRect(effect: Pick<Effect, "x" | "y" | "w" | "h">, g: PictureGeometry): Rect {
  const { mapX, mapY } = pictureMapper(g);
  const [x1, x2, y1, y2] = [mapX(effect.x), mapX(effect.x + effect.w), mapY(effect.y), mapY(effect.y + effect.h)];
  return { x: Math.min(x1, x2), y: Math.min(y1, y2), w: Math.abs(x2 - x1), h: Math.abs(y2 - y1) };
}

/** The pointer (when following) or the region's centre; null when following a track without samples. */
export function effectAnchor(
  effect: Pick<Effect, "follow" | "x" | "y" | "w" | "h">,
  g: PictureGeometry,
  track: PointerTrack,
  t: number,
): Point | null {
  if (effect.follow) {
    const p = pointerAt(track, t);
    if (!p) return null;
    const { mapX, mapY } = pictureMapper(g);
    return { x: mapX(p.x / g.vw), y: mapY(p.y / g.vh) };
  }
  const r = regionRect(effect, g);
  return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
}

export function anchorPoint(effect: Pick<Effect, "anchor">, r: Rect): Point {
  const [l, c, rt] = [r.x, r.x + r.w / 2, r.x + r.w];
  const [t, m, b] = [r.y, r.y + r.h / 2, r.y + r.h];
  switch (effect.anchor) {
    case "tl":
      return { x: l, y: t };
    case "tr":
      return { x: rt, y: t };
    case "bl":
      return { x: l, y: b };
    case "br":
      return { x: rt, y: b };
    case "top":
      return { x: c, y: t };
    case "bottom":
      return { x: c, y: b };
    case "left":
      return { x: l, y: m };
    case "right":
      return { x: rt, y: m };
    default:
      return { x: c, y: m };
  }
}

/** Where leaders and pointers aim: the centre from strictly inside, else the nearest point. */
export function nearestPointInRect(x1: number, y1: number, x2: number, y2: number, px: number, py: number): Point {
  if (px > x1 && px < x2 && py > y1 && py < y2) return { x: (x1 + x2) / 2, y: (y1 + y2) / 2 };
  return { x: Math.min(x2, Math.max(x1, px)), y: Math.min(y2, Math.max(y1, py)) };
}

export const nearestPointIn = (r: Rect, p: Point): Point => nearestPointInRect(r.x, r.y, r.x + r.w, r.y + r.h, p.x, p.y);
