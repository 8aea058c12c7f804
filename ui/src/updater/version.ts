// The program's own version, as the configuration gives it.
export const OWN_VERSION = "1.0.0";

const PATTERN = /^(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?/;

interface Parsed {
  numbers: [number, number, number];
  pre: string | null;
}

function parse(version: string): Parsed | null {
  const match = PATTERN.exec(version.trim());
  if (!match) return null;
  return { numbers: [Number(match[1]), Number(match[2]), Number(match[3])], pre: match[4] ?? null };
}

/** Whether version `a` is newer than `b`; a text that is no version is never newer. */
export function isNewerVersion(a: string, b: string): boolean {
  const x = parse(a);
  const y = parse(b);
  if (!x || !y) return false;
  for (let i = 0; i < 3; i++) if (x.numbers[i] !== y.numbers[i]) return x.numbers[i] > y.numbers[i];
  if (x.pre === y.pre) return false;
  if (x.pre === null) return true;
  if (y.pre === null) return false;
  return x.pre > y.pre;
}
