// Repeatable randomness for effects: the same id and time give the same picture in the preview
// and the export.

const frac = (v: number) => v - Math.floor(v);

/** A pseudo-random value in [−1, 1) for any real x. */
export function signedHash(x: number): number {
  return 2 * frac(Math.sin(91.7 * x + 13.3) * 43758.5453) - 1;
}

/** Value noise: signed hashes at the integers, blended smoothly between them. */
export function smoothNoise(x: number, seed: number): number {
  const i = Math.floor(x);
  const f = x - i;
  const a = signedHash(i + 1000 * seed);
  const b = signedHash(i + 1 + 1000 * seed);
  return a + (b - a) * f * f * (3 - 2 * f);
}

const lastCode = (id: string) => (id.length > 0 ? id.charCodeAt(id.length - 1) : 5);

/** Seed of a reveal's dissolve. */
export const revealSeed = (id: string): number => lastCode(id) * 7;
/** Seed of a confetti burst. */
export const confettiSeed = (id: string): number => lastCode(id) * 13;
/** Seed of an underline's jitter. */
export const underlineSeed = (id: string): number => id.length * 7;
