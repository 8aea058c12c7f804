/** The web view's device pixel ratio, 1 when it reports none. */
export function pixelRatio(value: number | undefined): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 1;
}
