import { useEffect, useState } from "react";
import { excludeFromCapture, windowRect } from "../bridge/commands";
import type { MonRect } from "../bridge/types";
import { BORDER_LABEL, borderSize } from "../bridge/overlays";
import { onPaused } from "../bridge/windowEvents";
import { currentWindow } from "../framework/window";
import type { UnlistenFn } from "../framework/events";
import { settled } from "../framework/settled";
import { ringShape, type ShapePiece } from "../base/windowShape";
import { programCompositing, useCompositing, type CompositingSource } from "../bridge/compositing";

export const BORDER_EXCLUDE_AT_MS = [0, 120, 500] as const;
export const BORDER_POLL_MS = 250;

/** The followed window's handle from the page's query; null when absent or 0. */
export function handleFromQuery(search: string): number | null {
  const value = Number(new URLSearchParams(search).get("hwnd"));
  return Number.isInteger(value) && value > 0 ? value : null;
}

export interface BorderDeps {
  exclude: () => Promise<unknown>;
  readRect: (hwnd: number) => Promise<MonRect>;
  /** Moves and sizes the border's own window, physical pixels. */
  place: (rect: MonRect) => Promise<unknown>;
  listenPaused: (handler: (paused: boolean) => void) => Promise<UnlistenFn>;
  /** Cuts the border's own window down to the pieces. */
  shape: (pieces: ShapePiece[]) => Promise<unknown>;
  compositing: CompositingSource;
}

const programDeps: BorderDeps = {
  exclude: () => excludeFromCapture(BORDER_LABEL),
  readRect: (hwnd) => windowRect(hwnd),
  place: async (rect) => {
    const own = currentWindow();
    await own.setPosition({ x: rect.x, y: rect.y }, "physical");
    await own.setSize(borderSize(rect), "physical");
  },
  listenPaused: (handler) => onPaused(handler),
  shape: (pieces) => currentWindow().setShape(pieces),
  compositing: programCompositing,
};

const sameRect = (a: MonRect | null, b: MonRect) =>
  !!a && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

export interface RecordingBorderProps {
  hwnd?: number | null;
  deps?: BorderDeps;
}

export function RecordingBorder({ hwnd = handleFromQuery(window.location.search), deps = programDeps }: RecordingBorderProps) {
  const [lost, setLost] = useState(false);
  const [paused, setPaused] = useState(false);
  const solid = useCompositing(deps.compositing) === false;

  // Excluded again later in case the window was not ready to take it the first time.
  useEffect(() => {
    const timers = BORDER_EXCLUDE_AT_MS.map((delayMs) => setTimeout(() => void settled(deps.exclude), delayMs));
    return () => timers.forEach(clearTimeout);
  }, [deps]);

  useEffect(() => {
    let stop: UnlistenFn | null = null;
    let gone = false;
    void settled(() =>
      deps.listenPaused((value) => setPaused(Boolean(value))).then((unlisten) => (gone ? unlisten() : (stop = unlisten))),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [deps]);

  // The window is cut to its lines, with or without a compositor: the screen inside shows and
  // takes the pointer. Cut again whenever the window changes size (following a window).
  useEffect(() => {
    let last = "";
    const cut = () => {
      const size = `${window.innerWidth}x${window.innerHeight}`;
      if (size === last) return;
      last = size;
      void settled(() => deps.shape(ringShape(window.innerWidth, window.innerHeight)));
    };
    cut();
    window.addEventListener("resize", cut);
    return () => window.removeEventListener("resize", cut);
  }, [deps]);

  useEffect(() => {
    if (hwnd === null) return;
    let applied: MonRect | null = null;
    let gone = false;
    // One poll at a time: a slow read or move is not overtaken by the next one.
    let polling = false;
    const poll = async () => {
      if (polling) return;
      polling = true;
      try {
        const rect = await deps.readRect(hwnd);
        if (gone) return;
        setLost(false);
        if (sameRect(applied, rect)) return;
        const wanted = { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
        // Applied only once the move succeeded: a failed one is tried again at the next poll.
        const placed = await deps.place(wanted).then(
          () => true,
          () => false,
        );
        if (placed) applied = wanted;
      } catch {
        if (!gone) setLost(true);
      } finally {
        polling = false;
      }
    };
    void poll();
    const timer = setInterval(() => void poll(), BORDER_POLL_MS);
    return () => {
      gone = true;
      clearInterval(timer);
    };
  }, [hwnd, deps]);

  const classes = ["recborder", lost ? "rb-lost" : "", paused ? "rb-paused" : "", solid ? "rb-solid" : ""]
    .filter(Boolean)
    .join(" ");
  return (
    <div className={classes} data-testid="recborder">
      <span className="rb-edge rb-top" />
      <span className="rb-edge rb-right" />
      <span className="rb-edge rb-bottom" />
      <span className="rb-edge rb-left" />
      <span className="rb-corner rb-tl" />
      <span className="rb-corner rb-tr" />
      <span className="rb-corner rb-bl" />
      <span className="rb-corner rb-br" />
    </div>
  );
}
