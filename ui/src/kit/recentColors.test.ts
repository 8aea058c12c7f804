import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addRecentColor, recentColors } from "./recentColors";

const KEY = "pelko.colors.recent";

class MemoryStorage {
  data = new Map<string, string>();
  failWrites = false;
  getItem(key: string) {
    return this.data.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    if (this.failWrites) throw new DOMException("full", "QuotaExceededError");
    this.data.set(key, value);
  }
  removeItem(key: string) {
    this.data.delete(key);
  }
}

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("recentColors", () => {
  it.each([
    ["not JSON", "[#ff0000", []],
    ["a JSON object", '{"0":"#ff0000"}', []],
    ["a JSON string", '"#ff0000"', []],
    ["null", "null", []],
    ["names and short forms", '["red","#ff0000",7,null,"#fff","ff00aa","#00FF00"]', ["#ff0000", "#00ff00"]],
    ["duplicates", '["#ff0000","#FF0000","#00ff00"]', ["#ff0000", "#00ff00"]],
    [
      "more than eight",
      JSON.stringify(Array.from({ length: 10 }, (_, i) => `#00000${i}`)),
      ["#000000", "#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007"],
    ],
  ])("reads %s leniently", (_name, stored, expected) => {
    storage.data.set(KEY, stored);
    expect(recentColors()).toEqual(expected);
  });

  it("reads nothing stored as empty", () => {
    expect(recentColors()).toEqual([]);
  });

  it("reads as empty when storage itself throws", () => {
    vi.stubGlobal("localStorage", {
      getItem() {
        throw new DOMException("denied", "SecurityError");
      },
    });
    expect(recentColors()).toEqual([]);
  });
});

describe("addRecentColor", () => {
  it.each([
    ["puts a new colour first", ["#111111", "#222222"], "#333333", ["#333333", "#111111", "#222222"]],
    ["moves an earlier copy to the front", ["#111111", "#222222", "#333333"], "#333333", ["#333333", "#111111", "#222222"]],
    ["leaves the list alone when the colour is already first", ["#111111", "#222222"], "#111111", ["#111111", "#222222"]],
    ["matches copies regardless of case", ["#aaaaaa", "#bbbbbb"], "#BBBBBB", ["#bbbbbb", "#aaaaaa"]],
    [
      "keeps at most eight",
      ["#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007", "#000008"],
      "#000009",
      ["#000009", "#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007"],
    ],
  ])("%s", (_name, before, color, after) => {
    storage.data.set(KEY, JSON.stringify(before));
    expect(addRecentColor(color)).toEqual(after);
    expect(JSON.parse(storage.data.get(KEY)!)).toEqual(after);
  });

  it("replaces junk in storage with a clean list", () => {
    storage.data.set(KEY, "{oops");
    expect(addRecentColor("#ff00aa")).toEqual(["#ff00aa"]);
    expect(storage.data.get(KEY)).toBe('["#ff00aa"]');
  });

  it("does not store a text that is not a colour", () => {
    storage.data.set(KEY, '["#111111"]');
    expect(addRecentColor("red")).toEqual(["#111111"]);
    expect(storage.data.get(KEY)).toBe('["#111111"]');
  });

  it("still answers the new list when storage refuses the write", () => {
    storage.data.set(KEY, '["#111111"]');
    storage.failWrites = true;
    expect(addRecentColor("#222222")).toEqual(["#222222", "#111111"]);
  });
});
