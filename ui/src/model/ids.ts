// Clip ids: "c", the time in base 36, then a counter that makes ids unique within one source.
// The clock comes from the caller, so the model itself reads none.
export type IdSource = () => string;

export function clockIds(now: () => number): IdSource {
  let counter = 0;
  return () => {
    counter += 1;
    return "c" + now().toString(36) + String(counter);
  };
}
