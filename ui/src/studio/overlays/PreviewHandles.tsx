import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { FrameLayout, Rect } from "../../render/types";
import { useWindowDrag } from "../timeline/windowDrag";
import { boxRect, bubbleMove, bubbleResize, centreFraction } from "./geometry";
import type { HandleTargets } from "./rules";
import "./overlays.css";

export interface PreviewHandlesProps {
  /** The record composeFrame fills on every preview frame. */
  layoutRef: { readonly current: FrameLayout };
  /** Screen pixels per canvas pixel. */
  scale: number;
  cw: number;
  ch: number;
  targets: HandleTargets;
  onBubbleMove(x: number, y: number): void;
  onBubbleResize(size: number): void;
  onPopMove(id: string, x: number, y: number): void;
  onTextMove(id: string, x: number, y: number): void;
  onFxMove(id: string, x: number, y: number): void;
  onCamRotate(dx: number, dy: number): void;
  onCamPan(dx: number, dy: number): void;
  onCamScale(d: number): void;
}

type Box = "bubble" | "pop" | "text" | "fx";
const boxes: readonly { key: Box; tag: string }[] = [
  { key: "bubble", tag: "Camera" },
  { key: "pop", tag: "Pop-out lands here" },
  { key: "text", tag: "Text" },
  { key: "fx", tag: "Effect" },
];

/** Where each box sits this frame, in canvas pixels; null hides it. */
export function handleRect(layout: FrameLayout, targets: HandleTargets, box: Box): Rect | null {
  switch (box) {
    case "bubble":
      return targets.bubble ? boxRect(layout.bubble) : null;
    case "pop":
      return targets.pop !== null ? boxRect(layout.pops.get(targets.pop)) : null;
    case "text":
      return targets.text !== null ? boxRect(layout.texts.get(targets.text)) : null;
    case "fx":
      return targets.fx !== null ? boxRect(layout.fx.get(targets.fx)) : null;
  }
}

export function PreviewHandles(props: PreviewHandlesProps) {
  const latest = useRef(props);
  latest.current = props;
  const els = useRef<Partial<Record<Box, HTMLDivElement | null>>>({});
  const root = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState(false);
  const drag = useWindowDrag();

  // Boxes follow the frame's layout on every animation frame without a React render.
  useEffect(() => {
    let frame = 0;
    const place = () => {
      const { layoutRef, targets, scale } = latest.current;
      for (const { key } of boxes) {
        const el = els.current[key];
        if (!el) continue;
        const r = handleRect(layoutRef.current, targets, key);
        if (!r) {
          el.style.display = "none";
          continue;
        }
        el.style.display = "block";
        el.style.left = `${r.x * scale}px`;
        el.style.top = `${r.y * scale}px`;
        el.style.width = `${r.w * scale}px`;
        el.style.height = `${r.h * scale}px`;
      }
      frame = requestAnimationFrame(place);
    };
    frame = requestAnimationFrame(place);
    return () => cancelAnimationFrame(frame);
  }, []);

  const boxDown = (e: ReactPointerEvent, box: Box, corner: boolean) => {
    e.preventDefault();
    e.stopPropagation();
    const { layoutRef, targets } = latest.current;
    const rect = handleRect(layoutRef.current, targets, box);
    if (!rect) return;
    const start = { ...rect };
    const card = { ...layoutRef.current.card };
    const x0 = e.clientX;
    const y0 = e.clientY;
    setDragging(true);
    drag.start({
      move: (ev) => {
        const p = latest.current;
        const dx = (ev.clientX - x0) / p.scale;
        const dy = (ev.clientY - y0) / p.scale;
        if (box === "bubble" && corner) p.onBubbleResize(bubbleResize(start, card, dx, dy));
        else if (box === "bubble") {
          const at = bubbleMove(start, p.layoutRef.current.card, dx, dy);
          if (at) p.onBubbleMove(at.fx, at.fy);
        } else if (box === "fx" && p.targets.fx !== null) {
          p.onFxMove(p.targets.fx, start.x + start.w / 2 + dx, start.y + start.h / 2 + dy);
        } else {
          const at = centreFraction(start, dx, dy, p.cw, p.ch);
          if (box === "pop" && p.targets.pop !== null) p.onPopMove(p.targets.pop, at.x, at.y);
          if (box === "text" && p.targets.text !== null) p.onTextMove(p.targets.text, at.x, at.y);
        }
      },
      end: () => setDragging(false),
    });
  };

  // The 3D camera: drag to rotate, Shift or the middle button to pan, each move by its own travel.
  const camDown = (e: ReactPointerEvent) => {
    if (!latest.current.targets.cam) return;
    e.preventDefault();
    const pan = e.shiftKey || e.button === 1;
    let x = e.clientX;
    let y = e.clientY;
    setDragging(true);
    drag.start({
      move: (ev) => {
        const p = latest.current;
        const dx = ev.clientX - x;
        const dy = ev.clientY - y;
        x = ev.clientX;
        y = ev.clientY;
        const card = p.layoutRef.current.card;
        if (pan) p.onCamPan(dx / p.scale / Math.max(1, card.w), dy / p.scale / Math.max(1, card.h));
        else p.onCamRotate(-dy * 0.3, dx * 0.3);
      },
      end: () => setDragging(false),
    });
  };

  // React's wheel listener is passive; this one must keep the page from scrolling.
  useEffect(() => {
    const el = root.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      if (!latest.current.targets.cam) return;
      e.preventDefault();
      latest.current.onCamScale(e.deltaY < 0 ? 0.04 : -0.04);
    };
    el.addEventListener("wheel", wheel, { passive: false });
    return () => el.removeEventListener("wheel", wheel);
  }, []);

  const cam = props.targets.cam;
  const cls = `vp-overlay${cam ? " cam" : ""}${dragging ? " dragging" : ""}`;
  return (
    <div ref={root} className={cls} onPointerDown={camDown}>
      {boxes.map(({ key, tag }) => (
        <div
          key={key}
          ref={(el) => void (els.current[key] = el)}
          className={`vp-handle vp-${key}`}
          style={{ display: "none" }}
          onPointerDown={(e) => boxDown(e, key, false)}
        >
          <span className="vp-tag">{tag}</span>
          {key === "bubble" && <span className="vp-corner br" onPointerDown={(e) => boxDown(e, "bubble", true)} />}
        </div>
      ))}
      {cam && <div className="vp-hint">Drag to rotate · Shift-drag to move · Wheel to scale</div>}
    </div>
  );
}
