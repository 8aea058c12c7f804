import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket, useFakeSockets } from "../testing/fakeSocket";

async function load() {
  vi.resetModules();
  return import("./window");
}

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

// Every outcome a new window reports, in order, as "name: payload".
function outcomes(window: { once(name: "created" | "error", handler: (payload: unknown) => void): void }) {
  const seen: string[] = [];
  window.once("created", (payload) => seen.push(`created: ${String(payload)}`));
  window.once("error", (payload) => seen.push(`error: ${String(payload)}`));
  return seen;
}

describe("creating a web-view window", () => {
  beforeEach(() => useFakeSockets("launcher"));
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["the program made it", (s: FakeSocket) => s.answer({ id: s.lastId(), ok: true, value: null }), "created: null"],
    [
      "the program refused it",
      (s: FakeSocket) => s.answer({ id: s.lastId(), ok: false, error: "a window with the label 'picker' already exists" }),
      "error: a window with the label 'picker' already exists",
    ],
    ["the connection was lost on the way", (s: FakeSocket) => s.drop(), "error: the connection to Pelko was lost"],
  ])("reports once when %s, to handlers added before and after", async (_, outcome, expected) => {
    const { WebviewWindow } = await load();
    const picker = new WebviewWindow("picker", { visible: false });
    const early = outcomes(picker);
    FakeSocket.last().open();
    await tick();
    expect(FakeSocket.last().calls()).toEqual([
      expect.objectContaining({ cmd: "webview:create", args: { label: "picker", options: { visible: false } } }),
    ]);
    outcome(FakeSocket.last());
    await tick();
    const late = outcomes(picker);
    await tick();
    expect(early).toEqual([expected]);
    expect(late).toEqual([expected]);
  });
});
