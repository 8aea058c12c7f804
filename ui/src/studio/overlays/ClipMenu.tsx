import { useEffect, useLayoutEffect, useReducer, useRef, useState } from "react";
import { RangeSlider } from "../../kit";
import { playbackSpeeds } from "../../model/clips";
import { minSpeed, maxSpeed, type Clip } from "../../model/elements/clip";
import { formatClockTenths, formatSpeed } from "../timeline/format";
import { placeMenu } from "./geometry";
import "./overlays.css";

export interface ClipMenuProps {
  at: { x: number; y: number };
  speed: number;
  /** Source seconds. */
  srcLength: number;
  canCut: boolean;
  canDelete: boolean;
  onCut(): void;
  onSpeed(value: number): void;
  onDelete(): void;
  onClose(): void;
}

const isOne = (speed: number) => Math.abs(speed - 1) <= 1e-6;

export function ClipMenu({ at, speed, srcLength, canCut, canDelete, onCut, onSpeed, onDelete, onClose }: ClipMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState(at);
  const close = useRef(onClose);
  close.current = onClose;

  const [sizeTick, resized] = useReducer((n: number) => n + 1, 0);

  // Placed again whenever its size changes: the Reset line coming or going, or the face loading,
  // changes it.
  useEffect(() => {
    const el = menu.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => resized());
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const r = menu.current?.getBoundingClientRect();
    const size = { w: r?.width ?? 0, h: r?.height ?? 0 };
    const next = placeMenu({ x: at.x, y: at.y }, size, { w: window.innerWidth, h: window.innerHeight });
    setPos((p) => (p.x === next.x && p.y === next.y ? p : next));
  }, [at.x, at.y, sizeTick]);

  // The outside pointer down is heard in the capture phase, before any other handler acts on it.
  useEffect(() => {
    const down = (e: PointerEvent) => {
      if (!(e.target instanceof Node && menu.current?.contains(e.target))) close.current();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") close.current();
    };
    const blur = () => close.current();
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("keydown", key);
    window.addEventListener("blur", blur);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("keydown", key);
      window.removeEventListener("blur", blur);
    };
  }, []);

  const mark = isOne(speed) ? "none" : speed < 1 ? "slow" : "fast";
  return (
    <div
      ref={menu}
      className="clip-menu"
      role="menu"
      style={{ left: pos.x, top: pos.y }}
      onContextMenu={(e) => e.preventDefault()}
    >
      <button
        type="button"
        className="cm-item"
        disabled={!canCut}
        title={canCut ? "Split this section at the playhead" : "Move the playhead inside this section first"}
        onClick={() => {
          onCut();
          onClose();
        }}
      >
        Cut at playhead
      </button>
      <div className="cm-sep" />
      <div className="cm-speed">
        <div className="cm-head">
          Speed <span className={`cm-badge ${mark}`}>{formatSpeed(speed)}</span>
        </div>
        <div className="cm-speeds">
          {playbackSpeeds.map((s) => (
            <button
              key={s.value}
              type="button"
              className={Math.abs(s.value - speed) <= 1e-6 ? "cm-chip active" : "cm-chip"}
              onClick={() => onSpeed(s.value)}
            >
              {s.label}
            </button>
          ))}
        </div>
        <RangeSlider
          aria-label="Speed"
          min={minSpeed}
          max={maxSpeed}
          step={0.05}
          value={speed}
          onChange={(e) => onSpeed(Number(e.currentTarget.value))}
        />
        <div className="cm-length">
          {formatClockTenths(srcLength)} → <b>{formatClockTenths(srcLength / speed)}</b>
        </div>
        {!isOne(speed) && (
          <button type="button" className="cm-reset" onClick={() => onSpeed(1)}>
            Reset
          </button>
        )}
      </div>
      <div className="cm-sep" />
      <button
        type="button"
        className="cm-item danger"
        disabled={!canDelete}
        title={canDelete ? "Remove this section — the gap closes" : "The last remaining section can't be removed"}
        onClick={() => {
          onDelete();
          onClose();
        }}
      >
        Delete section
      </button>
    </div>
  );
}

/** The open menu: which clip, and where the pointer was. */
export interface ClipMenuAt {
  clipId: string;
  x: number;
  y: number;
}

/** A cut needs the playhead more than this inside the clip at both ends. */
const cutMargin = 0.2;

/** The menu's values for a clip at the source-time playhead; null when the clip is gone. */
export function clipMenuValues(clips: readonly Clip[], clipId: string, playhead: number) {
  const clip = clips.find((c) => c.id === clipId);
  if (!clip) return null;
  return {
    speed: clip.speed || 1,
    srcLength: clip.end - clip.start,
    canCut: playhead > clip.start + cutMargin && playhead < clip.end - cutMargin,
    canDelete: clips.length > 1,
  };
}

export interface StudioClipMenuProps {
  menu: ClipMenuAt;
  clips: readonly Clip[];
  /** Source seconds. */
  playhead: number;
  onCut(): void;
  onSpeed(clipId: string, value: number): void;
  /** Removes only this clip; the caller also clears the clip selection. */
  onDelete(clipId: string): void;
  onClose(): void;
}

/** The menu for one clip of the studio; it closes itself when that clip no longer exists. */
export function StudioClipMenu({ menu, clips, playhead, onCut, onSpeed, onDelete, onClose }: StudioClipMenuProps) {
  const values = clipMenuValues(clips, menu.clipId, playhead);
  const gone = values === null;
  useEffect(() => {
    if (gone) onClose();
  }, [gone, onClose]);
  if (!values) return null;
  return (
    <ClipMenu
      at={{ x: menu.x, y: menu.y }}
      {...values}
      onCut={onCut}
      onSpeed={(v) => onSpeed(menu.clipId, v)}
      onDelete={() => onDelete(menu.clipId)}
      onClose={onClose}
    />
  );
}
