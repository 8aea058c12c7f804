// Fonts for the export's frames, on the page and in each composing worker alike: a face is waited
// for once, up to a deadline on the clock; one that has not loaded by then is drawn with what the
// engine has, and is named so the export can say so.
export const FONT_DEADLINE_MS = 10_000;

export interface FontLoader {
  load(font: string): Promise<unknown>;
  check(font: string): boolean;
}

/** Waits for the faces of these font texts; answers the ones that did not load in time. */
export function fontWaiter(fonts: FontLoader, deadlineMs = FONT_DEADLINE_MS): (wanted: readonly string[]) => Promise<string[]> {
  const tried = new Map<string, boolean>();
  return async (wanted) => {
    const fresh = wanted.filter((f) => !tried.has(f));
    if (fresh.length > 0) {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const late = new Promise<void>((resolve) => (timer = setTimeout(resolve, deadlineMs)));
      await Promise.race([Promise.all(fresh.map((f) => fonts.load(f).catch(() => []))), late]);
      clearTimeout(timer);
      for (const f of fresh) tried.set(f, fonts.check(f));
    }
    return wanted.filter((f) => tried.get(f) === false);
  };
}
