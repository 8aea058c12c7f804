import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";

const flush = () => vi.advanceTimersByTimeAsync(0);
// What the page sent, each once (the first subscription's own call is sent twice).
const commands = () =>
  FakeSocket.last()
    .calls()
    .map((c) => (c.cmd === "event:listen" ? `listen ${String(c.args.event)}` : c.cmd))
    .filter((c, i, all) => all.indexOf(c) === i);

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  useFakeSockets("main");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

it("listens once, and answers the program only when every save asked for has settled", async () => {
  const { saveBeforeExit } = await import("./beforeExit");
  let finish!: () => void;
  const slow = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
  const failing = vi.fn(() => Promise.reject(new Error("disk full")));
  const gone = vi.fn(async () => undefined);
  saveBeforeExit(slow);
  saveBeforeExit(failing);
  saveBeforeExit(gone)();
  FakeSocket.last().open();
  await flush();
  FakeSocket.last().answerAll();
  expect(commands()).toEqual(["listen app://before-exit"]);

  FakeSocket.last().answer({ event: "app://before-exit", payload: {} });
  await flush();
  expect([slow.mock.calls.length, failing.mock.calls.length, gone.mock.calls.length]).toEqual([1, 1, 0]);
  expect(commands()).toEqual(["listen app://before-exit"]);
  finish();
  await flush();
  expect(commands()).toEqual(["listen app://before-exit", "page:saved"]);
});
