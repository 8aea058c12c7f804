import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";

async function load() {
  vi.resetModules();
  return import("./events");
}

const flush = () => vi.advanceTimersByTimeAsync(0);
const listened = (socket: FakeSocket) =>
  socket
    .calls()
    .filter((c) => c.cmd === "event:listen")
    .map((c) => c.args.event);

describe("window events across a lost socket", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    useFakeSockets("recborder");
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  // Listens to "a" twice and "b" once, and to "c" only for a moment, all on the first socket.
  async function subscribed() {
    const events = await load();
    const heard: string[] = [];
    const pending = [
      events.listen("a", (m) => heard.push(`a1 ${m.payload}`)),
      events.listen("a", (m) => heard.push(`a2 ${m.payload}`)),
      events.listen("b", (m) => heard.push(`b ${m.payload}`)),
      events.listen("c", (m) => heard.push(`c ${m.payload}`)),
    ];
    FakeSocket.last().open();
    await flush();
    FakeSocket.last().answerAll();
    const stops = await Promise.all(pending);
    stops[3]();
    await flush();
    FakeSocket.last().answerAll();
    return { events, heard, stops };
  }

  it("opens a dropped socket again by itself, subscribes every live event anew, and hears them", async () => {
    const { heard } = await subscribed();
    FakeSocket.last().drop();
    await vi.advanceTimersByTimeAsync(99);
    expect(FakeSocket.all).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeSocket.all).toHaveLength(2);

    const fresh = FakeSocket.last();
    fresh.open();
    await flush();
    expect(listened(fresh).sort()).toEqual(["a", "b"]);
    fresh.answerAll();
    fresh.answer({ event: "a", payload: 1 });
    fresh.answer({ event: "b", payload: 2 });
    fresh.answer({ event: "c", payload: 3 });
    expect(heard).toEqual(["a1 1", "a2 1", "b 2"]);
  });

  it("gives a socket opened by a call the live subscriptions too", async () => {
    const { events } = await subscribed();
    FakeSocket.last().drop();
    // A call made before the reconnection is due opens the socket itself.
    const sent = events.emit("x", 1);
    expect(FakeSocket.all).toHaveLength(2);
    FakeSocket.last().open();
    await flush();
    expect(
      FakeSocket.last()
        .calls()
        .map((c) => c.cmd),
    ).toEqual(["event:listen", "event:listen", "event:emit"]);
    FakeSocket.last().answerAll();
    await sent;
    // The reconnection that was due finds the socket open and opens no other.
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeSocket.all).toHaveLength(2);
  });

  it("retries a program it cannot reach, waiting twice as long each time up to 5 s", async () => {
    await subscribed();
    FakeSocket.last().drop();
    const openedAtMs: number[] = [];
    for (let ms = 0; ms <= 30_000; ms += 50) {
      await vi.advanceTimersByTimeAsync(50);
      if (FakeSocket.all.length > openedAtMs.length + 1) {
        openedAtMs.push(ms + 50);
        FakeSocket.last().drop();
      }
    }
    expect(openedAtMs.slice(0, 9)).toEqual([100, 300, 700, 1500, 3100, 6300, 11300, 16300, 21300]);
  });

  it("leaves a dropped socket closed once nothing listens", async () => {
    const { stops } = await subscribed();
    stops.slice(0, 3).forEach((stop) => stop());
    await flush();
    FakeSocket.last().answerAll();
    FakeSocket.last().drop();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(FakeSocket.all).toHaveLength(1);
  });
});
