import { describe, expect, it } from "vitest";
import { MAX_THUMBS, THUMBS_KEY, ThumbnailStore, thumbnailSeekTime } from "./thumbnails";

it.each([
  [2, 0.3],
  [100, 12],
  [0.2, 0.1],
  [0, 0],
  [Number.NaN, 0],
  [Number.POSITIVE_INFINITY, 0],
])("a %s s video is grabbed at %s s", (duration, time) => expect(thumbnailSeekTime(duration)).toBeCloseTo(time, 9));

class MemoryStorage {
  items = new Map<string, string>();
  writes = 0;
  reads = 0;
  full = false;
  getItem(key: string) {
    this.reads++;
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.writes++;
    if (this.full) throw new DOMException("quota", "QuotaExceededError");
    this.items.set(key, value);
  }
  stored(): Record<string, string> {
    return JSON.parse(this.items.get(THUMBS_KEY) ?? "{}");
  }
}

// Grabs that the test finishes by hand, in any order it likes.
class Grabs {
  started: string[] = [];
  private waiting = new Map<string, { resolve: (v: string) => void; reject: (e: string) => void }>();
  grab = (url: string) =>
    new Promise<string>((resolve, reject) => {
      this.started.push(url);
      this.waiting.set(url, { resolve, reject });
    });
  async finish(url: string, image: string | null) {
    const call = this.waiting.get(url)!;
    if (image === null) call.reject("could not decode");
    else call.resolve(image);
    await new Promise((r) => setTimeout(r, 0));
  }
}

function setup(initial?: Record<string, string>) {
  const storage = new MemoryStorage();
  if (initial) storage.items.set(THUMBS_KEY, JSON.stringify(initial));
  const grabs = new Grabs();
  const store = new ThumbnailStore({ storage: () => storage, grab: grabs.grab });
  const got: [string, string | null][] = [];
  const request = (id: string) => store.request(id, `u-${id}`, (image) => got.push([id, image]));
  return { storage, grabs, store, got, request };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe("thumbnail store", () => {
  it("answers a cached picture at once and reads the storage once", () => {
    const { storage, grabs, got, request } = setup({ a: "data:a", b: "data:b" });
    request("a");
    request("b");
    expect(got).toEqual([
      ["a", "data:a"],
      ["b", "data:b"],
    ]);
    expect(grabs.started).toEqual([]);
    expect(storage.reads).toBe(1);
  });

  it("grabs one at a time in request order, and a pending id is not queued twice", async () => {
    const { grabs, got, request, storage } = setup();
    request("a");
    request("b");
    request("a");
    await tick();
    expect(grabs.started).toEqual(["u-a"]);
    await grabs.finish("u-a", "data:a");
    expect(got).toEqual([
      ["a", "data:a"],
      ["a", "data:a"],
    ]);
    expect(grabs.started).toEqual(["u-a", "u-b"]);
    await grabs.finish("u-b", "data:b");
    expect(storage.stored()).toEqual({ a: "data:a", b: "data:b" });
    expect(grabs.started).toHaveLength(2);
  });

  it("passes null for a failed grab, goes on with the next, and does not retry the failed one", async () => {
    const { grabs, got, request, store } = setup();
    request("bad");
    request("good");
    await tick();
    await grabs.finish("u-bad", null);
    await grabs.finish("u-good", "data:good");
    request("bad");
    expect(got).toEqual([
      ["bad", null],
      ["good", "data:good"],
      ["bad", null],
    ]);
    expect(grabs.started).toEqual(["u-bad", "u-good"]);
    expect(store.hasFailed("bad")).toBe(true);
  });

  it("a stopped request is not called back, and the picture is cached all the same", async () => {
    const { grabs, got, request, store } = setup();
    const stop = request("a");
    await tick();
    stop();
    await grabs.finish("u-a", "data:a");
    expect(got).toEqual([]);
    expect(store.cached("a")).toBe("data:a");
  });

  it("keeps the 200 newest: the 201st pushes out the oldest", async () => {
    const initial = Object.fromEntries(Array.from({ length: MAX_THUMBS }, (_, i) => [`r${i}`, `data:${i}`]));
    const { grabs, request, storage } = setup(initial);
    request("new");
    await tick();
    await grabs.finish("u-new", "data:new");
    const kept = Object.keys(storage.stored());
    expect(kept).toHaveLength(MAX_THUMBS);
    expect(kept).not.toContain("r0");
    expect(kept[0]).toBe("r1");
    expect(kept[MAX_THUMBS - 1]).toBe("new");
  });

  it("forgets a deleted recording's picture and stores only when it had one", () => {
    const { store, storage } = setup({ a: "data:a", b: "data:b" });
    store.forget("a");
    expect(storage.stored()).toEqual({ b: "data:b" });
    const writes = storage.writes;
    store.forget("zzz");
    expect(storage.writes).toBe(writes);
  });

  it("a full storage keeps the pictures in memory", async () => {
    const { store, grabs, request, storage } = setup();
    storage.full = true;
    request("a");
    await tick();
    await grabs.finish("u-a", "data:a");
    expect(store.cached("a")).toBe("data:a");
    expect(storage.items.has(THUMBS_KEY)).toBe(false);
  });

  it.each([["not json"], ["[1,2]"], [JSON.stringify({ a: 5, b: "data:b" })]])("reads %j leniently", (text) => {
    const storage = new MemoryStorage();
    storage.items.set(THUMBS_KEY, text);
    const store = new ThumbnailStore({ storage: () => storage, grab: () => Promise.reject("unused") });
    expect(store.cached("a")).toBeNull();
    expect(store.cached("b")).toBe(text.includes("data:b") ? "data:b" : null);
  });
});
