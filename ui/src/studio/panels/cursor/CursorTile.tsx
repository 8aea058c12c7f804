import { useEffect, useRef } from "react";
import "./cursor.css";
import { pixelRatio } from "../../../base/pixelRatio";
import { backgroundImage } from "../../../media/backgroundImages";
import type { CursorStyleKey } from "../../../model/style";
import { cursorPaintOf, cursorStyleCatalogue, drawCursor, type CursorImage } from "../../../render/drawers/cursor";

export const TILE_W = 54;
export const TILE_H = 46;
// Sharper than 3 is not visible at this size and only costs memory.
const MAX_DPR = 3;

const GREY_SLASH = "rgba(140,140,140,0.85)";
const GREY_PLUS = "rgba(140,140,140,0.7)";

/** The picture of a custom pointer once it has loaded, with the tile's own hotspot. */
function tileImage(path: unknown): CursorImage | null {
  if (typeof path !== "string" || path === "") return null;
  const img = backgroundImage(`cur:${path}`);
  return img ? { source: img, width: img.naturalWidth, height: img.naturalHeight, hotX: 0.08, hotY: 0.06 } : null;
}

/** Paints one tile in CSS pixels; the caller has scaled the context to the backing. */
export function paintCursorTile(
  ctx: CanvasRenderingContext2D,
  styleKey: CursorStyleKey,
  fill: unknown,
  outline: unknown,
  image: CursorImage | null,
): void {
  const cx = TILE_W / 2;
  const cy = TILE_H / 2;
  ctx.clearRect(0, 0, TILE_W, TILE_H);
  ctx.save();
  if (styleKey === "none") {
    ctx.strokeStyle = GREY_SLASH;
    ctx.lineWidth = 1.8;
    ctx.beginPath();
    ctx.arc(cx, cy, 11, 0, Math.PI * 2);
    ctx.moveTo(cx - 8, cy + 8);
    ctx.lineTo(cx + 8, cy - 8);
    ctx.stroke();
  } else if (styleKey === "custom" && !image) {
    ctx.strokeStyle = GREY_PLUS;
    ctx.lineWidth = 2;
    ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(cx - 7, cy);
    ctx.lineTo(cx + 7, cy);
    ctx.moveTo(cx, cy - 7);
    ctx.lineTo(cx, cy + 7);
    ctx.stroke();
  } else {
    drawCursor(ctx, styleKey, cursorPaintOf(fill, outline), TILE_W * 0.34, TILE_H * 0.16, 30, false, image);
  }
  ctx.restore();
}

export interface CursorTileProps {
  styleKey: CursorStyleKey;
  label: string;
  active: boolean;
  fill: unknown;
  outline: unknown;
  /** The custom pointer's file path. */
  imagePath: unknown;
  /** Changes when the custom pointer's picture has loaded. */
  imgTick: number;
  onClick: () => void;
}

export function CursorTile({ styleKey, label, active, fill, outline, imagePath, imgTick, onClick }: CursorTileProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext("2d");
    if (!canvas || !ctx) return;
    const dpr = Math.min(MAX_DPR, pixelRatio(window.devicePixelRatio));
    canvas.width = Math.round(TILE_W * dpr);
    canvas.height = Math.round(TILE_H * dpr);
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    paintCursorTile(ctx, styleKey, fill, outline, styleKey === "custom" ? tileImage(imagePath) : null);
  }, [styleKey, fill, outline, imagePath, imgTick]);
  return (
    <button type="button" className={active ? "cur-tile active" : "cur-tile"} title={label} onClick={onClick}>
      <canvas ref={canvasRef} style={{ width: TILE_W, height: TILE_H }} />
      <span className="cur-tile-label">{label}</span>
    </button>
  );
}

export interface CursorTileGridProps {
  style: { cursorStyle: CursorStyleKey; cursorFill: unknown; cursorOutline: unknown; cursorImage?: unknown };
  imgTick: number;
  /** A click on any tile but "custom" without a picture. */
  onStyle: (key: CursorStyleKey) => void;
  /** A click on "custom" while no picture is set. */
  onPickImage: () => void;
}

export function CursorTileGrid({ style, imgTick, onStyle, onPickImage }: CursorTileGridProps) {
  const hasPicture = typeof style.cursorImage === "string" && style.cursorImage !== "";
  return (
    <div className="cur-tiles">
      {cursorStyleCatalogue.map((s) => (
        <CursorTile
          key={s.key}
          styleKey={s.key}
          label={s.label}
          active={style.cursorStyle === s.key}
          fill={style.cursorFill}
          outline={style.cursorOutline}
          imagePath={style.cursorImage}
          imgTick={imgTick}
          onClick={() => (s.key === "custom" && !hasPicture ? onPickImage() : onStyle(s.key))}
        />
      ))}
    </div>
  );
}
