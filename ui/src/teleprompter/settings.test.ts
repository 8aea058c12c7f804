import { describe, expect, it } from "vitest";
import { DEFAULT_SETTINGS, PROMPTER_STORAGE_KEY, readSettings, repairSettings, writeSettings } from "./settings";

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    items,
  };
}

describe("repairSettings", () => {
  it("lays a stored size over the defaults and keeps every other default", () => {
    expect(repairSettings({ size: 50 })).toEqual({ ...DEFAULT_SETTINGS, size: 50 });
  });

  it.each([
    ["a numeric string size", { size: "50" }, { size: 50 }],
    ["a size above the range", { size: 120 }, { size: 80 }],
    ["an odd size", { size: 31 }, { size: 32 }],
    ["a size below the range", { size: 2 }, { size: 14 }],
    ["a non-numeric size", { size: "big" }, {}],
    ["an infinite speed", { speed: Infinity }, {}],
    ["a speed above the range", { speed: 900 }, { speed: 200 }],
    ["a speed below the range", { speed: 0 }, { speed: 5 }],
    ["an opacity above the range", { opacity: 3 }, { opacity: 1 }],
    ["an opacity between steps", { opacity: 0.51 }, { opacity: 0.51 }],
    ["an opacity below the range", { opacity: 0 }, { opacity: 0.15 }],
    ["an unknown colour", { color: "red" }, {}],
    ["a listed colour", { color: "#60a5fa" }, { color: "#60a5fa" }],
    ["a mirror that is not a boolean", { mirror: "true" }, {}],
    ["an unknown alignment", { align: "right" }, {}],
    ["a centred alignment", { align: "center" }, { align: "center" }],
    ["a text that is not a string", { text: 12 }, {}],
    ["an empty script", { text: "" }, { text: "" }],
  ])("repairs %s", (_name, stored, changed) => {
    expect(repairSettings(stored)).toEqual({ ...DEFAULT_SETTINGS, ...changed });
  });

  it.each([null, 3, "text", [1, 2], undefined])("gives the defaults for %j", (stored) => {
    expect(repairSettings(stored)).toEqual(DEFAULT_SETTINGS);
  });
});

describe("readSettings and writeSettings", () => {
  it("reads back what it wrote", () => {
    const storage = memoryStorage();
    const settings = { ...DEFAULT_SETTINGS, text: "a\n\nb", mirror: true, speed: 75 };
    writeSettings(storage, settings);
    expect(JSON.parse(storage.items.get(PROMPTER_STORAGE_KEY)!)).toEqual(settings);
    expect(readSettings(storage)).toEqual(settings);
  });

  it.each([
    ["unreadable JSON", memoryStorage({ [PROMPTER_STORAGE_KEY]: "{size:" })],
    ["nothing stored", memoryStorage()],
    ["no storage", null],
    [
      "a storage that throws",
      {
        getItem: () => {
          throw new Error("denied");
        },
      },
    ],
  ])("gives the defaults for %s", (_name, storage) => {
    expect(readSettings(storage)).toEqual(DEFAULT_SETTINGS);
  });

  it("ignores a storage that refuses to write", () => {
    const full = {
      setItem: () => {
        throw new Error("quota");
      },
    };
    expect(() => writeSettings(full, DEFAULT_SETTINGS)).not.toThrow();
  });
});
