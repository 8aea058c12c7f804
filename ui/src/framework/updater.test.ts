import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";
import type { DownloadEvent } from "./updater";

async function load() {
  vi.resetModules();
  return import("./updater");
}

const flush = () => vi.advanceTimersByTimeAsync(0);
// What the program sends the asking socket while call `id` downloads.
const progress = (payload: object, id = 1) => ({ event: "updater://download-progress", payload: { id, ...payload } });

beforeEach(() => {
  useFakeSockets("main");
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function opened() {
  await flush();
  const socket = FakeSocket.last();
  socket.open();
  await flush();
  return socket;
}

describe("check", () => {
  it.each([
    ["no update", null, null],
    [
      "an update",
      { version: "1.2.0", date: "2026-01-02", notes: "Notes", url: "https://u.test/p", signature: "c2ln" },
      { version: "1.2.0", date: "2026-01-02", notes: "Notes" },
    ],
    ["fields that are not texts", { version: 3, notes: ["x"] }, { version: "", date: "", notes: "" }],
  ])("sends its time-out and reads %s", async (_case, value, update) => {
    const { check } = await load();
    const answer = check({ timeout: 20_000 });
    const socket = await opened();
    const [call] = socket.calls();
    expect(call).toMatchObject({ cmd: "updater:check", args: { timeout: 20_000 } });
    socket.answer({ id: call.id, ok: true, value });
    await expect(answer).resolves.toEqual(update);
  });

  it("gives up when the program never answers", async () => {
    const { check, CHECK_TIMED_OUT } = await load();
    const answer = check({ timeout: 1000 });
    const failed = expect(answer).rejects.toBe(CHECK_TIMED_OUT);
    await opened();
    await vi.advanceTimersByTimeAsync(6001);
    await failed;
  });
});

describe("download with progress", () => {
  it("hands on the progress heard on its socket until the answer, and nothing else", async () => {
    const { download } = await load();
    const events: DownloadEvent[] = [];
    const done = download((e) => events.push(e));
    const socket = await opened();
    const [call] = socket.calls();
    expect(call).toMatchObject({ cmd: "updater:download", args: { progressId: 1 } });
    socket.answer({ event: "pelko://recorded", payload: {} });
    socket.answer(progress({ event: "Progress", data: { chunkLength: 7 } }, 99));
    socket.answer(progress({ event: "Started", data: { contentLength: 300 } }));
    socket.answer(progress({ event: "Progress", data: { chunkLength: 100 } }));
    socket.answer(progress({ event: "Bogus" }));
    socket.answer(progress({ event: "Progress", data: { chunkLength: 200 } }));
    socket.answer(progress({ event: "Finished", data: null }));
    socket.answer({ id: call.id, ok: true, value: null });
    await done;
    socket.answer(progress({ event: "Progress", data: { chunkLength: 5 } }));
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 300 } },
      { event: "Progress", data: { chunkLength: 100 } },
      { event: "Progress", data: { chunkLength: 200 } },
      { event: "Finished" },
    ]);
  });

  it.each([
    ["download", "updater:download"],
    ["downloadAndInstall", "updater:download_and_install"],
  ] as const)("%s fails after 30 s without bytes, however long it ran before", async (name, command) => {
    const updater = await load();
    const events: DownloadEvent[] = [];
    const done = updater[name]((e) => events.push(e));
    const failed = expect(done).rejects.toBe(updater.DOWNLOAD_STALLED);
    const socket = await opened();
    expect(socket.calls()[0].cmd).toBe(command);
    socket.answer(progress({ event: "Started", data: { contentLength: 1000 } }));
    for (let i = 0; i < 5; i++) {
      await vi.advanceTimersByTimeAsync(29_000);
      socket.answer(progress({ event: "Progress", data: { chunkLength: 100 } }));
    }
    await vi.advanceTimersByTimeAsync(30_001);
    await failed;
    socket.answer(progress({ event: "Progress", data: { chunkLength: 100 } }));
    expect(events).toHaveLength(6);

    // Tried again: the first download's late bytes do not count for the second.
    const again = updater[name]((e) => events.push(e));
    await flush();
    const [, second] = socket.calls();
    expect(second.args.progressId).toBe(2);
    socket.answer(progress({ event: "Progress", data: { chunkLength: 100 } }, 1));
    socket.answer(progress({ event: "Progress", data: { chunkLength: 50 } }, 2));
    socket.answer({ id: second.id, ok: true, value: null });
    await again;
    expect(events.slice(6)).toEqual([{ event: "Progress", data: { chunkLength: 50 } }]);
  });

  it("passes the program's failure on", async () => {
    const { download } = await load();
    const done = download();
    const socket = await opened();
    socket.answer({ id: socket.calls()[0].id, ok: false, error: "signature rejected" });
    await expect(done).rejects.toBe("signature rejected");
  });

  it("install asks the program to install", async () => {
    const { install } = await load();
    const done = install();
    const socket = await opened();
    expect(socket.calls()[0]).toMatchObject({ cmd: "updater:install", args: {} });
    socket.answer({ id: socket.calls()[0].id, ok: true, value: null });
    await expect(done).resolves.toBeUndefined();
  });
});
