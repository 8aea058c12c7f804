import { useRef, type PointerEvent as ReactPointerEvent } from "react";
import { useWindowDrag } from "../timeline/windowDrag";
import { dragCorner, moveCropRect, type Corner, type CropRectPx } from "./geometry";
import "./overlays.css";

export interface CropOverlayProps {
  /** The size of what the rectangle is drawn over, in its own pixels. */
  videoW: number;
  videoH: number;
  rect: CropRectPx;
  onChange(rect: CropRectPx): void;
}

const corners: readonly Corner[] = ["tl", "tr", "bl", "br"];
const pct = (v: number, of: number) => `${(v / Math.max(1e-9, of)) * 100}%`;

export function CropOverlay({ videoW, videoH, rect, onChange }: CropOverlayProps) {
  const root = useRef<HTMLDivElement>(null);
  const drag = useWindowDrag();

  const toVideo = (e: { clientX: number; clientY: number }) => {
    const r = root.current?.getBoundingClientRect();
    if (!r || r.width <= 0 || r.height <= 0) return { x: 0, y: 0 };
    return { x: ((e.clientX - r.left) / r.width) * videoW, y: ((e.clientY - r.top) / r.height) * videoH };
  };

  const startMove = (e: ReactPointerEvent) => {
    e.preventDefault();
    const from = toVideo(e);
    const start = { ...rect };
    drag.start({
      move: (ev) => {
        const p = toVideo(ev);
        onChange(moveCropRect(start, p.x - from.x, p.y - from.y, videoW, videoH));
      },
    });
  };

  const startCorner = (e: ReactPointerEvent, corner: Corner) => {
    e.preventDefault();
    e.stopPropagation();
    const start = { ...rect };
    drag.start({ move: (ev) => onChange(dragCorner(start, corner, toVideo(ev), videoW, videoH)) });
  };

  const { x, y, w, h } = rect;
  return (
    <div ref={root} className="crop-overlay">
      <div className="crop-shade" style={{ left: 0, top: 0, width: "100%", height: pct(y, videoH) }} />
      <div className="crop-shade" style={{ left: 0, top: pct(y + h, videoH), width: "100%", bottom: 0 }} />
      <div className="crop-shade" style={{ left: 0, top: pct(y, videoH), width: pct(x, videoW), height: pct(h, videoH) }} />
      <div className="crop-shade" style={{ left: pct(x + w, videoW), right: 0, top: pct(y, videoH), height: pct(h, videoH) }} />
      <div
        className="crop-rect"
        style={{ left: pct(x, videoW), top: pct(y, videoH), width: pct(w, videoW), height: pct(h, videoH) }}
        onPointerDown={startMove}
      >
        <span className="crop-dims">
          {Math.round(w)} × {Math.round(h)}
        </span>
        {corners.map((c) => (
          <span key={c} className={`crop-handle ${c}`} onPointerDown={(e) => startCorner(e, c)} />
        ))}
      </div>
    </div>
  );
}
