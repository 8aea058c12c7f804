// Scalar helpers shared by every drawer.

/** x limited to [0, 1]; NaN stays NaN so a broken input is not hidden as a valid weight. */
export function clamp01(x: number): number {
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

/** c²(3 − 2c) with c = clamp01(x): 0 at 0, 1 at 1, flat at both ends. */
export function smoothstep(x: number): number {
  const c = clamp01(x);
  return c * c * (3 - 2 * c);
}
