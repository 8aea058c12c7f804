// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The system's colour scheme, switchable by the test.
class FakeScheme {
  matches = false;
  private listeners = new Set<(event: { matches: boolean }) => void>();
  addEventListener(_: string, listener: (event: { matches: boolean }) => void) {
    this.listeners.add(listener);
  }
  removeEventListener(_: string, listener: (event: { matches: boolean }) => void) {
    this.listeners.delete(listener);
  }
  set(dark: boolean) {
    this.matches = dark;
    for (const listener of this.listeners) listener({ matches: dark });
  }
}

let scheme: FakeScheme;
const stops: Array<() => void> = [];

async function load() {
  vi.resetModules();
  return import("./theme");
}

const theme = () => document.documentElement.getAttribute("data-theme");

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
  scheme = new FakeScheme();
  vi.stubGlobal("matchMedia", (query: string) => {
    expect(query).toBe("(prefers-color-scheme: dark)");
    return scheme;
  });
});
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  vi.unstubAllGlobals();
});

describe("moving the former product's key", () => {
  it.each([
    // former, current → current after, former after
    ["dark", null, "dark", null],
    ["light", null, "light", null],
    ["dark", "light", "light", null],
    [null, "dark", "dark", null],
    [null, null, null, null],
    // Whatever the former key held moves; reading it later decides whether it counts.
    ["sepia", null, "sepia", null],
  ])("quillmar.theme %s, pelko.theme %s", async (former, current, currentAfter, formerAfter) => {
    if (former !== null) localStorage.setItem("quillmar.theme", former);
    if (current !== null) localStorage.setItem("pelko.theme", current);
    await load();
    expect(localStorage.getItem("pelko.theme")).toBe(currentAfter);
    expect(localStorage.getItem("quillmar.theme")).toBe(formerAfter);
  });

  it("a storage that refuses to copy still loses the former key", async () => {
    const { migrateThemeKey } = await load();
    const items = new Map([["quillmar.theme", "dark"]]);
    const full = {
      getItem: (key: string) => items.get(key) ?? null,
      setItem: () => {
        throw new Error("QuotaExceededError");
      },
      removeItem: (key: string) => items.delete(key),
    } as unknown as Storage;
    expect(() => migrateThemeKey(full)).not.toThrow();
    expect([...items.keys()]).toEqual([]);
  });

  it("a storage that refuses every call does not stop the page", async () => {
    const { migrateThemeKey } = await load();
    const refuse = () => {
      throw new Error("SecurityError");
    };
    const refusing = { getItem: refuse, setItem: refuse, removeItem: refuse } as unknown as Storage;
    expect(() => migrateThemeKey(refusing)).not.toThrow();
  });
});

describe("the current theme", () => {
  it.each([
    ["light", false, "light"],
    ["dark", false, "dark"],
    ["light", true, "light"],
    [null, true, "dark"],
    [null, false, "light"],
    ["Dark", true, "dark"],
    ["Dark", false, "light"],
  ])("stored %s with a dark system %s is %s", async (stored, dark, expected) => {
    if (stored !== null) localStorage.setItem("pelko.theme", stored);
    scheme.matches = dark;
    const { currentTheme } = await load();
    expect(currentTheme()).toBe(expected);
  });

  it("toggling stores and applies the opposite", async () => {
    scheme.matches = true;
    const { toggleTheme } = await load();
    expect(toggleTheme()).toBe("light");
    expect(localStorage.getItem("pelko.theme")).toBe("light");
    expect(theme()).toBe("light");
    expect(toggleTheme()).toBe("dark");
    expect(theme()).toBe("dark");
  });
});

describe("following changes", () => {
  it("the system scheme decides while nothing is stored, and only then", async () => {
    const { initTheme, toggleTheme } = await load();
    stops.push(initTheme());
    expect(theme()).toBe("light");
    scheme.set(true);
    expect(theme()).toBe("dark");
    toggleTheme();
    expect(theme()).toBe("light");
    scheme.set(false);
    scheme.set(true);
    expect(theme()).toBe("light");
  });

  it("another window's change of the stored theme is applied here", async () => {
    const { initTheme } = await load();
    stops.push(initTheme());
    expect(theme()).toBe("light");
    localStorage.setItem("pelko.theme", "dark");
    window.dispatchEvent(new StorageEvent("storage", { key: "pelko.theme", newValue: "dark" }));
    expect(theme()).toBe("dark");
    // Other keys leave the theme alone.
    localStorage.setItem("pelko.theme", "light");
    window.dispatchEvent(new StorageEvent("storage", { key: "pelko.prompter", newValue: "{}" }));
    expect(theme()).toBe("dark");
    // Cleared storage: back to the system's scheme.
    localStorage.clear();
    scheme.matches = true;
    window.dispatchEvent(new StorageEvent("storage", { key: null }));
    expect(theme()).toBe("dark");
  });
});
