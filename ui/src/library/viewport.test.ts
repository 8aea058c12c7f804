import { afterEach, expect, it, vi } from "vitest";

// The browser's observer as the tiles use it: what it watches, and a way to scroll things in.
class FakeObserver {
  static all: FakeObserver[] = [];
  watched = new Set<object>();
  constructor(private readonly report: (entries: { target: object; isIntersecting: boolean }[]) => void) {
    FakeObserver.all.push(this);
  }
  observe(target: object) {
    this.watched.add(target);
  }
  unobserve(target: object) {
    this.watched.delete(target);
  }
  show(targets: object[], isIntersecting = true) {
    this.report(targets.map((target) => ({ target, isIntersecting })));
  }
}

afterEach(() => vi.unstubAllGlobals());

it("one observer serves every tile; each hears once, when it first comes into view", async () => {
  FakeObserver.all = [];
  vi.stubGlobal("IntersectionObserver", FakeObserver);
  vi.resetModules();
  const { whenVisible } = await import("./viewport");
  const seen: string[] = [];
  const tiles = Array.from({ length: 1000 }, (_, i) => ({ i }));
  const stops = tiles.map((tile) => whenVisible(tile as unknown as Element, () => seen.push(`tile ${tile.i}`)));
  expect(FakeObserver.all).toHaveLength(1);
  const [observer] = FakeObserver.all;
  expect(observer.watched.size).toBe(1000);

  observer.show([tiles[0], tiles[1]], false);
  expect(seen).toEqual([]);
  observer.show([tiles[0], tiles[1]]);
  observer.show([tiles[0]]);
  expect(seen).toEqual(["tile 0", "tile 1"]);
  expect(observer.watched.has(tiles[0])).toBe(false);

  // A tile that goes before it was seen is watched no more and never called.
  stops[2]();
  observer.show([tiles[2]]);
  expect(seen).toHaveLength(2);
  expect(observer.watched.size).toBe(997);
});

it("without an observer a tile counts as in view at once", async () => {
  vi.stubGlobal("IntersectionObserver", undefined);
  vi.resetModules();
  const { whenVisible } = await import("./viewport");
  const handler = vi.fn();
  whenVisible({} as Element, handler);
  expect(handler).toHaveBeenCalledOnce();
});
