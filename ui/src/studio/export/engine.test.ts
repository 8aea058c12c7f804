import { describe, expect, it, vi } from "vitest";
import { newCancelToken } from "../../export";
import {
  codecLabel,
  ENGINE_ENDED_EVENT,
  ENGINE_PROGRESS_EVENT,
  ENGINE_SILENCE_MS,
  engineName,
  exportEngine,
  type EngineEnded,
  type EngineJob,
  type EngineResult,
  type EngineTransport,
} from "./engine";

/** The program as the studio hears it: events to every listener, and the calls made. */
function program(start: (job: EngineJob) => Promise<void> = async () => {}) {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: string[] = [];
  const transport: EngineTransport = {
    async start(job) {
      calls.push(`start ${job.path}`);
      await start(job);
    },
    async cancel() {
      calls.push("cancel");
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler as (payload: unknown) => void);
      return () => void set.delete(handler as (payload: unknown) => void);
    },
  };
  const send = (event: string, payload: unknown) => listeners.get(event)?.forEach((h) => h(payload));
  const listening = () => [...listeners.values()].reduce((n, s) => n + s.size, 0);
  return { transport, send, calls, listening };
}

const job: EngineJob = {
  dir: "/home/u/Videos/Pelko",
  name: "take",
  inputs: {} as EngineJob["inputs"],
  choice: { height: "source", fps: 30, quality: "good", sharpen: 0 },
  path: "/home/u/out.mp4",
};
const result = { frames: 90, bytes: 1000, codec: "avc1.640028", engine: "Chromium 156" } as EngineResult;
const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the export engine as the studio drives it", () => {
  it.each([
    ["never reports", 0],
    ["stops reporting", 3],
  ])("a run whose engine %s ends with an error, cancelled, once nothing is heard for the deadline", async (_, reports) => {
    vi.useFakeTimers();
    try {
      const p = program();
      const running = exportEngine(p.transport).run(job, () => {}, newCancelToken());
      let failure: unknown = null;
      void running.catch((e: unknown) => (failure = e));
      await vi.advanceTimersByTimeAsync(0);
      for (let i = 0; i < reports; i++) {
        await vi.advanceTimersByTimeAsync(ENGINE_SILENCE_MS - 1_000);
        p.send(ENGINE_PROGRESS_EVENT, { progress: 0.1 * i, stage: "Rendering" });
      }
      await vi.advanceTimersByTimeAsync(ENGINE_SILENCE_MS - 1);
      expect(failure).toBeNull();
      await vi.advanceTimersByTimeAsync(1);
      expect(String(failure)).toContain("The export engine stopped answering: nothing heard from it for 90 s.");
      expect(p.calls).toEqual([`start ${job.path}`, "cancel"]);
      expect(p.listening()).toBe(0);
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it("hands the job over, passes the page's progress on and resolves with the result; then stops listening", async () => {
    const p = program();
    const seen: [number, string][] = [];
    const running = exportEngine(p.transport).run(job, (f, s) => seen.push([f, s]), newCancelToken());
    await turn();
    p.send(ENGINE_PROGRESS_EVENT, { progress: 0.4, stage: "Rendering · 0:03 left" });
    p.send(ENGINE_ENDED_EVENT, { ok: true, result } satisfies EngineEnded);
    await expect(running).resolves.toEqual({ kind: "done", result });
    expect(seen).toEqual([[0.4, "Rendering · 0:03 left"]]);
    expect(p.calls).toEqual(["start /home/u/out.mp4"]);
    expect(p.listening()).toBe(0);
  });

  it.each([
    ["no engine is found", async () => Promise.reject("no export engine"), null, "no export engine", false],
    [
      "the engine never takes the page",
      async () => {},
      { ok: false, error: "The export engine did not start: Page.navigate was not answered in time", started: false },
      "The export engine did not start: Page.navigate was not answered in time",
      true,
    ],
  ] as const)("%s: the export is left to this page", async (_, start, ended, reason, failedStart) => {
    const p = program(start);
    const running = exportEngine(p.transport).run(job, () => {}, newCancelToken());
    await turn();
    if (ended) p.send(ENGINE_ENDED_EVENT, ended);
    await expect(running).resolves.toEqual({ kind: "unavailable", reason, failedStart });
    expect(p.listening()).toBe(0);
  });

  it("an engine that stops midway fails the run with the program's words", async () => {
    const p = program();
    const running = exportEngine(p.transport).run(job, () => {}, newCancelToken());
    await turn();
    p.send(ENGINE_ENDED_EVENT, {
      ok: false,
      error: "The export engine stopped (signal 9) before the export was done.",
      started: true,
    });
    await expect(running).rejects.toThrow("The export engine stopped (signal 9) before the export was done.");
    expect(p.listening()).toBe(0);
  });

  it("Cancel asks the program to end the run, which then ends as cancelled", async () => {
    const p = program();
    const token = newCancelToken();
    const running = exportEngine(p.transport).run(job, () => {}, token);
    await turn();
    token.cancelled = true;
    expect(p.calls).toEqual(["start /home/u/out.mp4", "cancel"]);
    p.send(ENGINE_ENDED_EVENT, { ok: false, error: "cancelled", started: true });
    await expect(running).rejects.toThrow("cancelled");
  });
});

describe("the names a result carries", () => {
  it.each([
    ["avc1.640028", "H.264 High"],
    ["avc1.4d0028", "H.264 Main"],
    ["avc1.42001f", "H.264 Constrained Baseline"],
    ["vp09.00.10.08", "vp09.00.10.08"],
    [undefined, "H.264"],
  ])("%s is %s", (codec, label) => expect(codecLabel(codec)).toBe(label));

  it.each([
    [
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) HeadlessChrome/156.0.8078.73 Safari/537.36",
      "Chromium 156",
    ],
    [
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36",
      "Qt WebEngine 6.4 (Chromium 102)",
    ],
  ])("%s runs in %s", (agent, name) => expect(engineName(agent)).toBe(name));
});
