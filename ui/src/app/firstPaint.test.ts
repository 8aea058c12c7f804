import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";

// The engine's paint timeline, played by the test: entries are handed to every observer.
class FakePaintObserver {
  static supportedEntryTypes: string[] = ["paint"];
  static all: FakePaintObserver[] = [];
  observing = false;
  constructor(private callback: (list: { getEntriesByName(name: string): unknown[] }) => void) {
    FakePaintObserver.all.push(this);
  }
  observe(options: { type: string }) {
    this.observing = options.type === "paint";
  }
  disconnect() {
    this.observing = false;
  }
  static paint(name: string) {
    for (const o of FakePaintObserver.all) {
      if (o.observing) o.callback({ getEntriesByName: (n) => (n === name ? [{ name }] : []) });
    }
  }
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

async function report() {
  vi.resetModules();
  const { reportFirstPaint } = await import("./firstPaint");
  reportFirstPaint();
}

const painted = () => FakeSocket.all.flatMap((s) => s.calls()).filter((c) => c.cmd === "page:painted");

describe("the first contentful paint, told to the program", () => {
  beforeEach(() => {
    useFakeSockets("launcher");
    FakePaintObserver.all = [];
    FakePaintObserver.supportedEntryTypes = ["paint"];
    vi.stubGlobal("PerformanceObserver", FakePaintObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  it("is told once, on the contentful paint and not on the first blank one", async () => {
    await report();
    FakePaintObserver.paint("first-paint");
    await tick();
    expect(FakeSocket.all).toHaveLength(0);
    FakePaintObserver.paint("first-contentful-paint");
    FakeSocket.last().open();
    await tick();
    FakePaintObserver.paint("first-contentful-paint");
    await tick();
    expect(painted()).toHaveLength(1);
  });

  it("is not told outside the program or by an engine without paint timing", async () => {
    vi.stubGlobal("window", {});
    await report();
    FakePaintObserver.paint("first-contentful-paint");
    useFakeSockets("launcher");
    FakePaintObserver.supportedEntryTypes = ["navigation"];
    await report();
    FakePaintObserver.paint("first-contentful-paint");
    await tick();
    expect(FakePaintObserver.all.filter((o) => o.observing)).toHaveLength(0);
    expect(FakeSocket.all).toHaveLength(0);
  });

  it("leaves a lost connection unreported: the program loads the held pages later anyway", async () => {
    await report();
    FakePaintObserver.paint("first-contentful-paint");
    FakeSocket.last().drop();
    await tick();
    expect(painted()).toHaveLength(0);
  });
});
