import { useEffect, useState } from "react";
import { currentWindow } from "../framework/window";
import { settled } from "../framework/settled";
import { programCompositing, useCompositing, type CompositingSource } from "../bridge/compositing";
import { discShape, type ShapePiece } from "../base/windowShape";
import { drawn } from "../framework/drawn";

export const COUNTDOWN_STEP_MS = 1000;
export const UNKNOWN_DESKTOP_MS = 500;

export interface CountdownViewProps {
  closeWindow?: () => Promise<unknown>;
  compositing?: CompositingSource;
  /** Cuts the window down to the pieces, or with null gives it back whole. */
  shapeWindow?: (pieces: ShapePiece[] | null) => Promise<unknown>;
  afterDrawn?: () => Promise<void>;
}

// 3, 2, 1 for a second each; the window closes itself three seconds after it mounted.
export function CountdownView({
  closeWindow = () => currentWindow().close(),
  compositing = programCompositing,
  shapeWindow = (pieces) => currentWindow().setShape(pieces),
  afterDrawn = drawn,
}: CountdownViewProps) {
  const [count, setCount] = useState(3);
  // Without a compositor the clear window would show black: the number sits on a dark disc and
  // the window is cut to that disc.
  const compositingNow = useCompositing(compositing);
  const solid = compositingNow === false;

  useEffect(() => {
    let left = 3;
    const timer = setInterval(() => {
      if (left <= 1) {
        clearInterval(timer);
        left = 0;
        setCount(0);
        // A countdown left open is closed by the launcher.
        void settled(closeWindow);
        return;
      }
      left -= 1;
      setCount(left);
    }, COUNTDOWN_STEP_MS);
    return () => clearInterval(timer);
    // Runs once: the default closeWindow is a new function on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Shown cut to nothing by the launcher, the window is revealed once the page has drawn the look
  // for the desktop as it is: cut to its disc without a compositor, whole with one. It is cut again
  // at each new size, since the launcher may size it after the page has mounted. A program that
  // cannot tell whether a compositor runs gets the window whole after a while all the same.
  const known = compositingNow !== null;
  useEffect(() => {
    let gone = false;
    const apply = () => {
      if (!gone) void settled(() => shapeWindow(solid ? discShape(window.innerWidth, window.innerHeight) : null));
    };
    const unknown = known ? null : setTimeout(apply, UNKNOWN_DESKTOP_MS);
    if (known) void afterDrawn().then(apply);
    if (solid) window.addEventListener("resize", apply);
    return () => {
      gone = true;
      if (unknown !== null) clearTimeout(unknown);
      window.removeEventListener("resize", apply);
    };
    // Follows the compositor only; the default shapeWindow is a new function on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [solid, known]);

  return (
    <div className={solid ? "countdown countdown-solid" : "countdown"} data-testid="countdown">
      {/* The key re-mounts the number, so each one plays its pop again. */}
      {count > 0 ? (
        <span key={count} className="countdown-number">
          {count}
        </span>
      ) : null}
    </div>
  );
}
