// Light or dark, stored per origin so that every window of the program shares it; with nothing
// stored the system's colour scheme decides.

export type Theme = "light" | "dark";

export const THEME_KEY = "pelko.theme";
const FORMER_THEME_KEY = "quillmar.theme";
const DARK_QUERY = "(prefers-color-scheme: dark)";

// The former product's key moves over once; the new key wins when both are set.
// Storage may refuse any step; each is tried on its own, and the theme then follows the system.
export function migrateThemeKey(storage: Storage): void {
  try {
    const former = storage.getItem(FORMER_THEME_KEY);
    if (former !== null && storage.getItem(THEME_KEY) === null) storage.setItem(THEME_KEY, former);
  } catch {
    // Not copied.
  }
  try {
    storage.removeItem(FORMER_THEME_KEY);
  } catch {
    // Not removed.
  }
}

try {
  migrateThemeKey(localStorage);
} catch {
  // No storage at all (a page without an origin).
}

function storedTheme(): Theme | null {
  try {
    const value = localStorage.getItem(THEME_KEY);
    return value === "light" || value === "dark" ? value : null;
  } catch {
    return null;
  }
}

function systemTheme(): Theme {
  return typeof matchMedia === "function" && matchMedia(DARK_QUERY).matches ? "dark" : "light";
}

export function currentTheme(): Theme {
  return storedTheme() ?? systemTheme();
}

const listeners = new Set<(theme: Theme) => void>();

// Called with every theme applied to this window, whatever changed it.
export function onThemeApplied(listener: (theme: Theme) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute("data-theme", theme);
  for (const listener of [...listeners]) listener(theme);
}

// Applies the theme and follows changes: the system's scheme while nothing is stored, and the
// stored choice when another window changes it. Answers a function that stops following.
export function initTheme(): () => void {
  applyTheme(currentTheme());
  const scheme = typeof matchMedia === "function" ? matchMedia(DARK_QUERY) : null;
  const onScheme = (event: MediaQueryListEvent) => {
    if (storedTheme() === null) applyTheme(event.matches ? "dark" : "light");
  };
  // A null key means another window cleared the storage.
  const onStorage = (event: StorageEvent) => {
    if (event.key === THEME_KEY || event.key === null) applyTheme(currentTheme());
  };
  scheme?.addEventListener("change", onScheme);
  window.addEventListener("storage", onStorage);
  return () => {
    scheme?.removeEventListener("change", onScheme);
    window.removeEventListener("storage", onStorage);
  };
}

export function toggleTheme(): Theme {
  const next: Theme = currentTheme() === "dark" ? "light" : "dark";
  try {
    localStorage.setItem(THEME_KEY, next);
  } catch {
    // Not stored: this window still switches.
  }
  applyTheme(next);
  return next;
}
