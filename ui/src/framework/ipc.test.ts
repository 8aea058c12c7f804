import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";

async function load() {
  vi.resetModules();
  return import("./ipc");
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("invoke over the window's socket", () => {
  beforeEach(() => useFakeSockets("re corder"));
  afterEach(() => vi.unstubAllGlobals());

  it("opens one socket for the window's label and matches answers by id", async () => {
    const { invoke } = await load();
    const a = invoke("one", { x: 1 });
    const b = invoke("two");
    expect(FakeSocket.all).toHaveLength(1);
    const socket = FakeSocket.all[0];
    expect(socket.url).toBe("ws://127.0.0.1:4000/ipc?label=re%20corder");
    socket.open();
    await tick();
    const [first, second] = socket.sent.map((s) => JSON.parse(s as string));
    expect(first).toMatchObject({ cmd: "one", args: { x: 1 } });
    expect(second).toMatchObject({ cmd: "two", args: {} });
    socket.answer({ id: second.id, ok: false, error: "nope" });
    socket.answer({ id: first.id, ok: true, value: { y: 2 } });
    await expect(a).resolves.toEqual({ y: 2 });
    await expect(b).rejects.toBe("nope");
  });

  it("fails the calls in flight when the socket drops, and opens a new one for the next call", async () => {
    const { invoke, CONNECTION_LOST } = await load();
    const first = invoke("slow");
    FakeSocket.all[0].open();
    await tick();
    FakeSocket.all[0].drop();
    await expect(first).rejects.toBe(CONNECTION_LOST);

    const next = invoke("again");
    expect(FakeSocket.all).toHaveLength(2);
    FakeSocket.all[1].open();
    await tick();
    FakeSocket.all[1].answer({ id: FakeSocket.all[1].lastId(), ok: true, value: 3 });
    await expect(next).resolves.toBe(3);
  });

  it("frames raw bodies as header length, JSON header and the bytes", async () => {
    const { invokeRaw } = await load();
    const done = invokeRaw("export_chunk", new Uint8Array([9, 8, 7]));
    FakeSocket.all[0].open();
    await tick();
    const frame = FakeSocket.all[0].sent[0] as Uint8Array;
    const headerLength = new DataView(frame.buffer).getUint32(0, true);
    const header = JSON.parse(new TextDecoder().decode(frame.subarray(4, 4 + headerLength)));
    expect(header.cmd).toBe("export_chunk");
    expect([...frame.subarray(4 + headerLength)]).toEqual([9, 8, 7]);
    FakeSocket.all[0].answer({ id: header.id, ok: true, value: null });
    await expect(done).resolves.toBeNull();
  });

  it("presents the run's token with every call, raw ones too, only where the runtime holds one", async () => {
    const headerOf = (frame: Uint8Array) =>
      JSON.parse(new TextDecoder().decode(frame.subarray(4, 4 + new DataView(frame.buffer).getUint32(0, true))));
    const cases = [
      { name: "the engine's page", runtime: { label: "export", origin: "http://127.0.0.1:4000", run: "t0k" }, run: "t0k" },
      { name: "a window", runtime: { label: "export", origin: "http://127.0.0.1:4000" }, run: undefined },
    ];
    for (const c of cases) {
      FakeSocket.all = [];
      vi.stubGlobal("window", { __PELKO_RUNTIME__: c.runtime });
      const { invoke, invokeRaw } = await load();
      void invoke("export_engine_job");
      void invokeRaw("export_chunk", new Uint8Array([1]));
      FakeSocket.all[0].open();
      await tick();
      const [text, raw] = FakeSocket.all[0].sent;
      expect(JSON.parse(text as string).run, c.name).toBe(c.run);
      expect(headerOf(raw as Uint8Array).run, c.name).toBe(c.run);
    }
  });

  it("rejects at once outside the program", async () => {
    vi.stubGlobal("window", {});
    const { invoke, NOT_IN_APP } = await load();
    await expect(invoke("x")).rejects.toBe(NOT_IN_APP);
    expect(FakeSocket.all).toHaveLength(0);
  });
});
