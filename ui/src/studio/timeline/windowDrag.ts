// A pointer drag followed on the window, so it goes on when the pointer leaves the element that
// started it. It ends on pointer up or cancel; an unmount mid-drag removes its listeners and the
// body class.
import { useCallback, useEffect, useMemo, useRef } from "react";

export interface WindowDrag {
  move(e: PointerEvent): void;
  end?(e: PointerEvent): void;
}

export interface WindowDragControl {
  start(drag: WindowDrag): void;
  /** Whether a drag runs now. */
  active(): boolean;
}

export function useWindowDrag(bodyClass: string | null = null): WindowDragControl {
  const stop = useRef<(() => void) | null>(null);

  const release = useCallback(() => {
    stop.current?.();
    stop.current = null;
  }, []);

  useEffect(() => release, [release]);

  const start = useCallback(
    (drag: WindowDrag) => {
      release();
      const move = (e: PointerEvent) => drag.move(e);
      const up = (e: PointerEvent) => {
        release();
        drag.end?.(e);
      };
      window.addEventListener("pointermove", move);
      window.addEventListener("pointerup", up);
      window.addEventListener("pointercancel", up);
      if (bodyClass) document.body.classList.add(bodyClass);
      stop.current = () => {
        window.removeEventListener("pointermove", move);
        window.removeEventListener("pointerup", up);
        window.removeEventListener("pointercancel", up);
        if (bodyClass) document.body.classList.remove(bodyClass);
      };
    },
    [bodyClass, release],
  );

  const active = useCallback(() => stop.current !== null, []);
  return useMemo(() => ({ start, active }), [start, active]);
}
