import { useEffect, useState } from "react";
import { currentWindow } from "../framework/window";
import { settled } from "../framework/settled";

export const COUNTDOWN_STEP_MS = 1000;

export interface CountdownViewProps {
  closeWindow?: () => Promise<unknown>;
}

// 3, 2, 1 for a second each; the window closes itself three seconds after it mounted.
export function CountdownView({ closeWindow = () => currentWindow().close() }: CountdownViewProps) {
  const [count, setCount] = useState(3);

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

  return (
    <div className="countdown" data-testid="countdown">
      {/* The key re-mounts the number, so each one plays its pop again. */}
      {count > 0 ? (
        <span key={count} className="countdown-number">
          {count}
        </span>
      ) : null}
    </div>
  );
}
