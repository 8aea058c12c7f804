import { useEffect, useState } from "react";
import { isCompositing, onCompositing } from "../framework/desktop";
import type { UnlistenFn } from "../framework/events";
import { settled } from "../framework/settled";

// Whether the desktop composites, followed while a view is up: the overlays draw and shape
// their windows for a desktop without one.

export interface CompositingSource {
  read: () => Promise<boolean>;
  listen: (handler: (active: boolean) => void) => Promise<UnlistenFn>;
}

export const programCompositing: CompositingSource = { read: isCompositing, listen: onCompositing };

/** True or false once known; null until then, and when the program cannot tell. */
export function useCompositing(source: CompositingSource = programCompositing): boolean | null {
  const [active, setActive] = useState<boolean | null>(null);
  useEffect(() => {
    let gone = false;
    let heard = false;
    let stop: UnlistenFn | null = null;
    // Both go at once, the listen first: the program takes them in order, so no change falls
    // between them, and a change heard before the answer is newer than it.
    void settled(() =>
      source
        .listen((value) => {
          heard = true;
          if (!gone) setActive(value);
        })
        .then((unlisten) => (gone ? unlisten() : (stop = unlisten))),
    );
    void settled(() =>
      source.read().then((value) => {
        if (!gone && !heard) setActive(value);
      }),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [source]);
  return active;
}
