/** A design token's current value (canvas drawing cannot use var()), or the fallback when unset. */
export function cssToken(name: string, fallback: string): string {
  const value = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  return value || fallback;
}
