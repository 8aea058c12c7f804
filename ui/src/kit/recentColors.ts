import { isHexColor } from "../base/color";

const RECENT_KEY = "pelko.colors.recent";
const RECENT_MAX = 8;

/** Recent colours, newest first. Junk in storage reads as nothing rather than failing the picker. */
export function recentColors(): string[] {
  let list: unknown;
  try {
    const raw = localStorage.getItem(RECENT_KEY);
    list = raw === null ? [] : JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  const out: string[] = [];
  for (const entry of list) {
    if (!isHexColor(entry)) continue;
    const c = entry.toLowerCase();
    if (!out.includes(c)) out.push(c);
  }
  return out.slice(0, RECENT_MAX);
}

export function addRecentColor(color: string): string[] {
  if (!isHexColor(color)) return recentColors();
  const c = color.toLowerCase();
  const next = [c, ...recentColors().filter((x) => x !== c)].slice(0, RECENT_MAX);
  try {
    localStorage.setItem(RECENT_KEY, JSON.stringify(next));
  } catch {
    // Storage full or unavailable: the list still serves this window.
  }
  return next;
}
