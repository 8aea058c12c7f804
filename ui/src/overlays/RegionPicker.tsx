import { useEffect, useRef, useState, type PointerEvent } from "react";
import type { Region } from "../bridge/types";
import { emitRegion } from "../bridge/windowEvents";
import { currentWindow } from "../framework/window";
import { pixelRatio } from "../base/pixelRatio";
import { dragRect, physicalRegion, type Drag } from "./region";
import { settled } from "../framework/settled";
import { drawn } from "../framework/drawn";
import type { ShapePiece } from "../base/windowShape";

// The still of the screen the launcher took for a desktop without a compositor: a blob URL of
// the launcher's page, passed in the query. Anything else is no still.
export function stillFromQuery(search: string): string | null {
  const still = new URLSearchParams(search).get("still");
  return still && /^blob:[\w.:/-]+$/.test(still) ? still : null;
}

export interface RegionPickerProps {
  ratio?: number;
  still?: string | null;
  sendRegion?: (region: Region | null) => Promise<unknown>;
  closeWindow?: () => Promise<unknown>;
  /** Gives the window back whole: it is shown cut to nothing until the picker has drawn. */
  revealWindow?: (shape: readonly ShapePiece[] | null) => Promise<unknown>;
  afterDrawn?: () => Promise<void>;
}

export function RegionPicker({
  ratio = pixelRatio(window.devicePixelRatio),
  still = stillFromQuery(window.location.search),
  sendRegion = emitRegion,
  closeWindow = () => currentWindow().close(),
  revealWindow = (shape) => currentWindow().setShape(shape),
  afterDrawn = drawn,
}: RegionPickerProps) {
  const [drag, setDrag] = useState<Drag | null>(null);
  // Revealed only once the still is decoded and drawn: never the tint without the screen. A still
  // that fails to load reveals the tint alone, which still takes the drag or Escape.
  const [ready, setReady] = useState(still === null);
  const stillLoaded = (image: HTMLImageElement) => void settled(() => image.decode()).then(() => setReady(true));
  const dragging = useRef(false);
  const done = useRef(false);

  // One answer only: the launcher hears the first region and the window goes.
  const finish = async (region: Region | null) => {
    if (done.current) return;
    done.current = true;
    // Thrown or rejected, a failed call still lets the window close.
    await settled(() => sendRegion(region));
    await settled(closeWindow);
  };
  const finishRef = useRef(finish);
  finishRef.current = finish;

  useEffect(() => {
    if (!ready) return;
    let gone = false;
    void afterDrawn().then(() => {
      if (!gone) void settled(() => revealWindow(null));
    });
    return () => {
      gone = true;
    };
    // Once, when the picker's look is complete.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ready]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") void finishRef.current(null);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const onPointerDown = (event: PointerEvent) => {
    dragging.current = true;
    setDrag({ x0: event.clientX, y0: event.clientY, x1: event.clientX, y1: event.clientY });
  };
  const onPointerMove = (event: PointerEvent) => {
    if (!dragging.current) return;
    setDrag((last) => (last ? { ...last, x1: event.clientX, y1: event.clientY } : last));
  };
  const onPointerUp = (event: PointerEvent) => {
    if (!dragging.current) return;
    dragging.current = false;
    if (!drag) return;
    void finish(physicalRegion({ ...drag, x1: event.clientX, y1: event.clientY }, ratio));
  };

  const rect = drag ? dragRect(drag) : null;
  return (
    <div
      className={still ? "picker picker-still" : "picker"}
      data-testid="picker"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
    >
      {still ? (
        <>
          <img
            className="picker-still-image"
            src={still}
            alt=""
            draggable={false}
            onLoad={(event) => stillLoaded(event.currentTarget)}
            onError={() => setReady(true)}
          />
          <div className="picker-tint" />
        </>
      ) : null}
      {rect ? (
        <>
          <div className="picker-shade" style={{ left: 0, top: 0, right: 0, height: rect.y }} />
          <div className="picker-shade" style={{ left: 0, top: rect.y + rect.height, right: 0, bottom: 0 }} />
          <div className="picker-shade" style={{ left: 0, top: rect.y, width: rect.x, height: rect.height }} />
          <div className="picker-shade" style={{ left: rect.x + rect.width, top: rect.y, right: 0, height: rect.height }} />
          <div className="picker-rect" style={{ left: rect.x, top: rect.y, width: rect.width, height: rect.height }}>
            <span className="picker-size">
              {Math.round(rect.width * ratio)} × {Math.round(rect.height * ratio)}
            </span>
          </div>
        </>
      ) : (
        <div className="picker-hint">Drag to select an area — Esc to cancel</div>
      )}
    </div>
  );
}
