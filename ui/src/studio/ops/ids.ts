// New element ids: "z", the time in milliseconds in base 36, then a counter from 1. The counter
// keeps ids made within one millisecond apart.
import type { IdSource } from "../../model/ids";

export function elementIds(now: () => number): IdSource {
  let counter = 0;
  return () => {
    counter += 1;
    return "z" + Math.floor(now()).toString(36) + String(counter);
  };
}

/** The page's own source, on the wall clock. */
export const newElementId: IdSource = elementIds(() => Date.now());
