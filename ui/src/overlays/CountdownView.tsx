import { useEffect, useRef, useState } from "react";
import { currentWindow } from "../framework/window";
import { settled } from "../framework/settled";
import { programCompositing, useCompositing, type CompositingSource } from "../bridge/compositing";
import { discShape, type ShapePiece } from "../base/windowShape";

export const COUNTDOWN_STEP_MS = 1000;

export interface CountdownViewProps {
  closeWindow?: () => Promise<unknown>;
  compositing?: CompositingSource;
  /** Cuts the window down to the pieces, or with null gives it back whole. */
  shapeWindow?: (pieces: ShapePiece[] | null) => Promise<unknown>;
}

// 3, 2, 1 for a second each; the window closes itself three seconds after it mounted.
export function CountdownView({
  closeWindow = () => currentWindow().close(),
  compositing = programCompositing,
  shapeWindow = (pieces) => currentWindow().setShape(pieces),
}: CountdownViewProps) {
  const [count, setCount] = useState(3);
  // Without a compositor the clear window would show black: the number sits on a dark disc and
  // the window is cut to that disc.
  const solid = useCompositing(compositing) === false;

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

  // Cut again at each new size: the launcher may size the window after the page has mounted.
  const shaped = useRef(false);
  useEffect(() => {
    if (!solid) {
      if (shaped.current) void settled(() => shapeWindow(null));
      shaped.current = false;
      return;
    }
    shaped.current = true;
    const cut = () => void settled(() => shapeWindow(discShape(window.innerWidth, window.innerHeight)));
    cut();
    window.addEventListener("resize", cut);
    return () => window.removeEventListener("resize", cut);
    // Follows the compositor only; the default shapeWindow is a new function on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [solid]);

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
