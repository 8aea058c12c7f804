import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type MouseEvent as ReactMouseEvent,
} from "react";
import { blockTitle, formatClockTenths, formatSpeed } from "./format";
import {
  clampZoom,
  followScroll,
  laneHeight,
  maxZoom,
  minZoom,
  moveBlock,
  packLanes,
  pixelsPerSecond,
  resizeLeft,
  resizeRight,
  rulerLabel,
  rulerTicks,
  zoomScroll,
  type DragResult,
} from "./geometry";
import type { BlockChange, TimelineBlock, TimelineClick, TimelineClip, TimelineHold, TimelineLane, TimelineRow } from "./types";
import { useWindowDrag } from "./windowDrag";
import { WaveformLane } from "./WaveformLane";
import "./timeline.css";

export interface TimelineProps {
  /** Output seconds. */
  duration: number;
  current: number;
  rows: readonly TimelineRow[];
  clips: readonly TimelineClip[];
  holds: readonly TimelineHold[];
  clicks: readonly TimelineClick[];
  lanes: readonly TimelineLane[];
  selectedId: string | null;
  selectedClipId: string | null;
  onSeek(t: number): void;
  /** The playhead is held for a drag (after the press's own seek), then let go. */
  onScrub?(held: boolean): void;
  onSelectBlock(id: string | null): void;
  onSelectClip(id: string | null): void;
  onClipMenu(id: string, x: number, y: number): void;
  onChangeBlock(id: string, change: BlockChange): void;
}

type Edge = "l" | "r";
type PointerHandler = (e: ReactPointerEvent) => void;

const defaultStackWidth = 800;
const pct = (t: number, duration: number) => `${(t / Math.max(0.001, duration)) * 100}%`;
const span = (start: number, end: number, duration: number) => ({
  left: pct(start, duration),
  width: pct(Math.max(0, end - start), duration),
});

export function Timeline(props: TimelineProps) {
  const { duration, current, rows, clips, holds, clicks, lanes, selectedId, selectedClipId } = props;
  const [zoom, setZoom] = useState(1);
  const [stackWidth, setStackWidth] = useState(defaultStackWidth);
  const [snap, setSnap] = useState<number | null>(null);
  const [scrubbing, setScrubbing] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const stack = useRef<HTMLDivElement>(null);
  const pendingScroll = useRef<number | null>(null);
  const drag = useWindowDrag("tl-dragging");

  // Handlers read the newest values through this, so the rows below need not re-render with the
  // playhead.
  const latest = useRef({ props, zoom, stackWidth });
  latest.current = { props, zoom, stackWidth };

  useLayoutEffect(() => {
    const el = stack.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setStackWidth(el.clientWidth || defaultStackWidth));
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  const timeAt = useCallback((clientX: number) => {
    const el = stack.current;
    const d = latest.current.props.duration;
    if (!el) return 0;
    const r = el.getBoundingClientRect();
    const f = r.width > 0 ? (clientX - r.left) / r.width : 0;
    return Math.min(1, Math.max(0, f)) * d;
  }, []);

  const endDrag = useCallback(() => {
    setSnap(null);
    setScrubbing(false);
  }, []);

  const startSeek = useCallback(() => {
    setScrubbing(true);
    latest.current.props.onScrub?.(true);
    drag.start({
      move: (e) => latest.current.props.onSeek(timeAt(e.clientX)),
      end: () => {
        endDrag();
        latest.current.props.onScrub?.(false);
      },
    });
  }, [drag, timeAt, endDrag]);

  const seekDown: PointerHandler = useCallback(
    (e) => {
      if (e.button === 2) return;
      const p = latest.current.props;
      p.onSelectBlock(null);
      p.onSelectClip(null);
      p.onSeek(timeAt(e.clientX));
      startSeek();
    },
    [timeAt, startSeek],
  );

  const knobDown: PointerHandler = useCallback(
    (e) => {
      e.stopPropagation();
      if (e.button !== 2) startSeek();
    },
    [startSeek],
  );

  const snapPoints = useCallback((id: string) => {
    const p = latest.current.props;
    const points = [0, p.duration, p.current];
    for (const row of p.rows) for (const b of row.blocks) if (b.id !== id) points.push(b.start, b.end);
    for (const c of p.clips) points.push(c.start, c.end);
    for (const h of p.holds) points.push(h.start, h.end);
    return points;
  }, []);

  const blockDown = useCallback(
    (e: ReactPointerEvent, block: TimelineBlock, edge: Edge | null) => {
      e.stopPropagation();
      if (e.button === 2) return;
      e.preventDefault();
      const p = latest.current.props;
      p.onSelectBlock(block.id);
      p.onSelectClip(null);
      const points = snapPoints(block.id);
      const grab = timeAt(e.clientX) - block.start;
      const length = block.end - block.start;
      const apply = (ev: PointerEvent, result: (t: number, ctx: Parameters<typeof moveBlock>[3]) => DragResult) => {
        const { props: now, stackWidth: w } = latest.current;
        const ctx = { points, m: pixelsPerSecond(w, now.duration), duration: now.duration, alt: ev.altKey };
        const r = result(timeAt(ev.clientX), ctx);
        setSnap(r.mark);
        now.onChangeBlock(block.id, r.change);
      };
      drag.start({
        move: (ev) =>
          apply(ev, (t, ctx) =>
            edge === "l"
              ? resizeLeft(t, block.end, ctx)
              : edge === "r"
                ? resizeRight(t, block.start, ctx)
                : moveBlock(t, grab, length, ctx),
          ),
        end: endDrag,
      });
    },
    [drag, snapPoints, timeAt, endDrag],
  );

  const clipDown = useCallback(
    (e: ReactPointerEvent, clip: TimelineClip) => {
      e.stopPropagation();
      const p = latest.current.props;
      p.onSelectClip(clip.id);
      p.onSelectBlock(null);
      if (e.button === 2) return;
      p.onSeek(timeAt(e.clientX));
      startSeek();
    },
    [timeAt, startSeek],
  );

  const clipMenu = useCallback((e: ReactMouseEvent, clip: TimelineClip) => {
    e.preventDefault();
    e.stopPropagation();
    const p = latest.current.props;
    p.onSelectClip(clip.id);
    p.onSelectBlock(null);
    p.onClipMenu(clip.id, e.clientX, e.clientY);
  }, []);

  const holdDown = useCallback(
    (e: ReactPointerEvent, hold: TimelineHold) => {
      e.stopPropagation();
      const p = latest.current.props;
      p.onSelectBlock(hold.id);
      p.onSelectClip(null);
      p.onSeek(timeAt(e.clientX));
    },
    [timeAt],
  );

  // Zooming about a point of the visible area keeps the content under it in place.
  const zoomTo = useCallback((z: number, pointPx?: number) => {
    const el = scroller.current;
    const from = latest.current.zoom;
    const to = clampZoom(z);
    if (to === from) return;
    if (el) {
      const visible = el.clientWidth;
      pendingScroll.current = zoomScroll(el.scrollLeft, pointPx ?? visible / 2, visible, from, to);
    }
    setZoom(to);
  }, []);

  useLayoutEffect(() => {
    const el = scroller.current;
    const width = stack.current?.clientWidth;
    if (width) setStackWidth(width);
    if (el && pendingScroll.current !== null) el.scrollLeft = pendingScroll.current;
    pendingScroll.current = null;
  }, [zoom]);

  // React's wheel listener is passive, so its preventDefault would not stop the page zooming.
  useEffect(() => {
    const el = root.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      const view = scroller.current;
      if (e.ctrlKey || e.metaKey) {
        e.preventDefault();
        const left = view?.getBoundingClientRect().left ?? 0;
        zoomTo(latest.current.zoom * (e.deltaY < 0 ? 1.25 : 0.8), e.clientX - left);
      } else if (e.shiftKey && view) {
        e.preventDefault();
        // Some engines already turn a Shift + wheel into a sideways one.
        view.scrollLeft += e.deltaY !== 0 ? e.deltaY : e.deltaX;
      }
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [zoomTo]);

  // Only a moving playhead scrolls the view, so Shift + wheel can look away from a still one.
  useEffect(() => {
    const el = scroller.current;
    const { zoom: z, stackWidth: w, props: p } = latest.current;
    if (!el || z <= 1 || drag.active()) return;
    const x = (current / Math.max(0.001, p.duration)) * w;
    const to = followScroll(x, el.scrollLeft, el.clientWidth);
    if (to !== null) el.scrollLeft = to;
  }, [current, drag]);

  useEffect(() => {
    const el = scroller.current;
    if (!el || selectedId === null) return;
    const block = [...el.querySelectorAll<HTMLElement>("[data-block]")].find((b) => b.dataset.block === selectedId);
    if (!block) return;
    const left = block.offsetLeft;
    const right = left + block.offsetWidth;
    if (left < el.scrollLeft) el.scrollLeft = left;
    else if (right > el.scrollLeft + el.clientWidth) el.scrollLeft = right - el.clientWidth;
  }, [selectedId]);

  const m = pixelsPerSecond(stackWidth, duration);

  return (
    <div ref={root} className={zoom > 1 ? "timeline zoomed" : "timeline"}>
      <div className="tl-tools">
        <button
          type="button"
          className="tl-zoom-btn"
          title="Zoom out (Ctrl + wheel)"
          disabled={zoom <= minZoom}
          onClick={() => zoomTo(zoom / 1.5)}
        >
          −
        </button>
        <button
          type="button"
          className="tl-zoom-btn"
          title="Zoom in (Ctrl + wheel)"
          disabled={zoom >= maxZoom}
          onClick={() => zoomTo(zoom * 1.5)}
        >
          +
        </button>
        {zoom > 1 && (
          <button type="button" className="tl-zoom-btn" title="Fit the whole timeline" onClick={() => zoomTo(1)}>
            Fit
          </button>
        )}
      </div>
      <div ref={scroller} className="tl-scroll">
        <div ref={stack} className="timeline-stack" style={{ width: `${zoom * 100}%` }}>
          <div className="tl-ruler" onPointerDown={seekDown}>
            <Ticks m={m} duration={duration} />
            <div className="tl-knob" style={{ left: pct(current, duration) }} onPointerDown={knobDown}>
              {scrubbing && <span className="tl-scrub-time">{formatClockTenths(current)}</span>}
            </div>
          </div>
          <Rows rows={rows} duration={duration} selectedId={selectedId} onBackground={seekDown} onBlock={blockDown} />
          <Tracks
            duration={duration}
            clips={clips}
            holds={holds}
            clicks={clicks}
            lanes={lanes}
            selectedId={selectedId}
            selectedClipId={selectedClipId}
            onBackground={seekDown}
            onClip={clipDown}
            onClipMenu={clipMenu}
            onHold={holdDown}
          />
          <div className="tl-playhead" style={{ left: pct(current, duration) }} />
          {snap !== null && <div className="tl-snap" style={{ left: pct(snap, duration) }} />}
        </div>
      </div>
    </div>
  );
}

const Ticks = memo(function Ticks({ m, duration }: { m: number; duration: number }) {
  const { step, ticks } = useMemo(() => rulerTicks(m, duration), [m, duration]);
  return (
    <>
      {ticks.map((tick) => (
        <div key={tick.t} className={tick.big ? "tl-tick big" : "tl-tick"} style={{ left: pct(tick.t, duration) }}>
          {tick.big && <em>{rulerLabel(tick.t, step)}</em>}
        </div>
      ))}
    </>
  );
});

interface RowsProps {
  rows: readonly TimelineRow[];
  duration: number;
  selectedId: string | null;
  onBackground: PointerHandler;
  onBlock(e: ReactPointerEvent, block: TimelineBlock, edge: Edge | null): void;
}

const Rows = memo(function Rows({ rows, duration, selectedId, onBackground, onBlock }: RowsProps) {
  return (
    <div className="tl-fx-rows">
      {rows.map((row) => {
        const { lane, count } = packLanes(row.blocks);
        return (
          <div
            key={row.key ?? row.kind}
            className={`tl-row kind-${row.kind}`}
            style={{ height: 6 + count * laneHeight }}
            onPointerDown={onBackground}
          >
            <span className="tl-lane-label">{row.label}</span>
            {row.blocks.map((b, i) => (
              <div
                key={b.id}
                data-block={b.id}
                className={`tl-zoom kind-${b.kind}${b.id === selectedId ? " selected" : ""}`}
                style={{ ...span(b.start, b.end, duration), top: 3 + lane[i] * laneHeight, height: 20 }}
                title={blockTitle(b.start, b.end)}
                onPointerDown={(e) => onBlock(e, b, null)}
              >
                <span className="tl-zoom-label">{b.label}</span>
                <span className="edge l" onPointerDown={(e) => onBlock(e, b, "l")} />
                <span className="edge r" onPointerDown={(e) => onBlock(e, b, "r")} />
              </div>
            ))}
          </div>
        );
      })}
    </div>
  );
});

interface TracksProps {
  duration: number;
  clips: readonly TimelineClip[];
  holds: readonly TimelineHold[];
  clicks: readonly TimelineClick[];
  lanes: readonly TimelineLane[];
  selectedId: string | null;
  selectedClipId: string | null;
  onBackground: PointerHandler;
  onClip(e: ReactPointerEvent, clip: TimelineClip): void;
  onClipMenu(e: ReactMouseEvent, clip: TimelineClip): void;
  onHold(e: ReactPointerEvent, hold: TimelineHold): void;
}

const Tracks = memo(function Tracks(p: TracksProps) {
  const { duration } = p;
  return (
    <div className="tl-tracks">
      <div className="tl-clips" onPointerDown={p.onBackground}>
        <span className="tl-lane-label">Video</span>
        {p.clips.map((c, i) => (
          <div
            key={c.id}
            className={c.id === p.selectedClipId ? "tl-clip selected" : "tl-clip"}
            style={span(c.start, c.end, duration)}
            title={`${formatClockTenths(c.start)} – ${formatClockTenths(c.end)}`}
            onPointerDown={(e) => p.onClip(e, c)}
            onContextMenu={(e) => p.onClipMenu(e, c)}
          >
            {i > 0 && <span className="tl-cutline" />}
            {Math.abs(c.speed - 1) > 1e-9 && (
              <span className={c.speed < 1 ? "tl-speed slow" : "tl-speed fast"}>{formatSpeed(c.speed)}</span>
            )}
          </div>
        ))}
        {p.holds.map((h) => (
          <div
            key={h.id}
            className={`tl-hold${h.skip ? " skip" : ""}${h.id === p.selectedId ? " selected" : ""}`}
            style={span(h.start, h.end, duration)}
            title={h.skip ? "The recording underneath is skipped" : "The recording pauses here"}
            onPointerDown={(e) => p.onHold(e, h)}
          >
            <span className="tl-hold-icon">{h.skip ? "»" : "❚❚"}</span>
            <span className="tl-hold-label">{h.skip ? "Video skipped" : "Video paused"}</span>
          </div>
        ))}
        <div className="tl-clicks">
          {p.clicks.map((c, i) => (
            <span key={i} className="tl-click-dot" style={{ left: pct(c.t, duration) }} />
          ))}
        </div>
      </div>
      {p.lanes.map((lane) => {
        const start = Math.max(0, lane.start);
        const end = Math.min(duration, lane.end);
        return (
          <div key={lane.key} className={lane.enabled ? "tl-lane" : "tl-lane off"} onPointerDown={p.onBackground}>
            <span className="tl-lane-label">{lane.label}</span>
            <div
              className="tl-lane-bar"
              style={{
                ...span(start, end, duration),
                borderColor: lane.color,
                background: lane.peaks.length > 0 ? "transparent" : lane.color,
              }}
            >
              <WaveformLane lane={lane} />
            </div>
          </div>
        );
      })}
    </div>
  );
});
