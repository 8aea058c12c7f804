import { describe, expect, it, vi } from "vitest";
import {
  ComposePool,
  composeWorkerCount,
  type ComposeJob,
  type WorkerAnswer,
  type WorkerLike,
  type WorkerMessage,
} from "./composePool";

// Workers that keep what they were sent and answer when the test says.
class FakeWorker implements WorkerLike {
  sent: WorkerMessage[] = [];
  onmessage: ((event: MessageEvent<WorkerAnswer>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  terminated = false;
  postMessage(message: WorkerMessage) {
    this.sent.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  answer(data: WorkerAnswer) {
    this.onmessage?.({ data } as MessageEvent<WorkerAnswer>);
  }
}

const bitmap = (name: string) => {
  const b = { name, closed: false, close: () => void (b.closed = true) };
  return b as unknown as ImageBitmap & { name: string; closed: boolean };
};
const job = (index: number, images: [string, ImageBitmap][] = []): ComposeJob => ({
  index,
  entry: 0,
  t: index / 30,
  time: index / 30,
  media: [],
  images,
  stickers: [],
});
const setup = { W: 2, H: 2, entries: [], background: { key: "", blur: 0, dim: 0 } } as never;

function pool(count: number) {
  const workers = Array.from({ length: count }, () => new FakeWorker());
  return { workers, pool: new ComposePool(workers, setup) };
}

describe("ComposePool", () => {
  it("sends frame i to worker i mod K after its setup, and hands frames back in order whatever order they come in", async () => {
    const { workers, pool: p } = pool(3);
    for (let i = 0; i < 6; i++) p.submit(job(i));
    expect(workers.map((w) => w.sent.map((m) => (m.kind === "setup" ? "setup" : m.job.index)))).toEqual([
      ["setup", 0, 3],
      ["setup", 1, 4],
      ["setup", 2, 5],
    ]);
    const taken: string[] = [];
    const taking = (async () => {
      for (let i = 0; i < 6; i++) taken.push(((await p.take(i)).bitmap as unknown as { name: string }).name);
    })();
    for (const i of [2, 5, 1, 0, 4, 3]) {
      workers[i % 3].answer({ index: i, bitmap: bitmap(`f${i}`), blurDrawn: true, missingFonts: [] });
      await Promise.resolve();
    }
    await taking;
    expect(taken).toEqual(["f0", "f1", "f2", "f3", "f4", "f5"]);
  });

  it.each([
    [
      "a frame that failed in its worker",
      (w: FakeWorker) => w.answer({ index: 0, error: "no 2D context" }),
      "compose worker failed: no 2D context",
    ],
    [
      "a worker that crashed",
      (w: FakeWorker) => w.onerror?.({ message: "out of memory" } as ErrorEvent),
      "compose worker failed: out of memory",
    ],
  ])("%s fails the frame's take", async (_name, fail, message) => {
    const { workers, pool: p } = pool(2);
    p.submit(job(0));
    const taking = p.take(0);
    fail(workers[0]);
    await expect(taking).rejects.toThrow(message);
  });

  it("sends a picture once to each worker; closing ends the workers and the frames not taken", () => {
    const { workers, pool: p } = pool(2);
    const picture = bitmap("backdrop");
    expect([p.needsImage(0, "img:a"), p.needsImage(1, "img:a")]).toEqual([true, true]);
    p.submit(job(0, [["img:a", picture]]));
    expect([p.needsImage(2, "img:a"), p.needsImage(1, "img:a")]).toEqual([false, true]);
    const early = bitmap("f1");
    workers[1].answer({ index: 1, bitmap: early, blurDrawn: true, missingFonts: [] });
    p.close();
    expect(early.closed).toBe(true);
    expect(workers.every((w) => w.terminated)).toBe(true);
    const late = bitmap("f0");
    workers[0].answer({ index: 0, bitmap: late, blurDrawn: true, missingFonts: [] });
    expect(late.closed).toBe(true);
  });
});

describe("ComposePool's sharpening", () => {
  // A lone worker would sharpen in series with its composing, where the page's pass runs beside it.
  it.each([
    [1, 0.5, false, 0],
    [2, 0.5, true, 0.5],
    [4, 0, false, 0],
  ])("%i workers asked to sharpen by %f: the workers sharpen %s, each set up with %f", (count, amount, sharpens, sent) => {
    const workers = Array.from({ length: count }, () => new FakeWorker());
    const p = new ComposePool(workers, { ...(setup as object), sharpen: amount } as never);
    expect(p.sharpens).toBe(sharpens);
    for (const w of workers) expect(w.sent).toEqual([{ kind: "setup", setup: expect.objectContaining({ sharpen: sent }) }]);
  });
});

describe("composeWorkerCount", () => {
  it.each([
    [8, 5],
    [4, 1],
    [2, 1],
    [0, 1],
    [32, 8],
  ])("%i cores: %i workers", (cores, workers) => expect(composeWorkerCount(cores)).toBe(workers));
});

describe("ComposePool's wait", () => {
  it("a frame no worker answers fails after the wait instead of holding the export", async () => {
    vi.useFakeTimers();
    try {
      const workers = [new FakeWorker()];
      const p = new ComposePool(workers, setup, 1000);
      p.submit(job(0));
      const taking = expect(p.take(0)).rejects.toThrow("compose worker gave no frame 0 in 1 s");
      await vi.advanceTimersByTimeAsync(1000);
      await taking;
    } finally {
      vi.useRealTimers();
    }
  });
});
