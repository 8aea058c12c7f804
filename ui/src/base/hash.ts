// Deterministic noise: the same seed gives the same value on every frame and every machine.

/** A pseudo-random value in [0, 1) for any real x. */
export function hash01(x: number): number {
  const v = Math.sin(x * 12.9898 + 78.233) * 43758.5453;
  // v − floor(v), not v % 1: a negative sine must still land in [0, 1).
  return v - Math.floor(v);
}
