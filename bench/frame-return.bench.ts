import { test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { figuresInEngines, type PageFigure } from "./qt-page";

interface Timing {
  workerHandoffMs: number;
  pagePartMs: number;
  fps: number;
}

const loadAverage = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

test("a composed frame from a worker to the encoder: ImageBitmap or VideoFrame", async ({
  page,
}) => {
  test.setTimeout(600_000);
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const { serveMedia } = await import("../ui/e2e/media/server");
  const script = await bundleModule(
    join(__dirname, "frame-return-entry.ts"),
    "frameReturnBench",
  );
  const server = await serveMedia(tmpdir(), script);
  const query = new URLSearchParams({
    frames: process.env.PELKO_BENCH_FRAMES ?? "90",
  });
  if (process.env.PELKO_BENCH_WORKERS)
    query.set("workers", process.env.PELKO_BENCH_WORKERS);
  try {
    const before = loadAverage();
    const { chromium, qt } = await figuresInEngines<string | Timing>(
      page,
      `${server.origin}/?${query}`,
    );
    const out = [
      "A 1920x1080 frame from a composing worker to the H.264 encoder (p50 ms a frame; run in frames a second)",
    ];
    for (const [engine, figures] of [
      ["Chromium", chromium],
      ["Qt WebEngine", qt],
    ] as const) {
      if (typeof figures === "string") {
        out.push(`${engine}: ${figures}`);
        continue;
      }
      for (const { name, value } of figures as PageFigure<string | Timing>[]) {
        if (typeof value === "string") out.push(`${engine}: ${value}`);
        else
          out.push(
            `  ${name.padEnd(12)} worker hand-off ${value.workerHandoffMs.toFixed(2).padStart(6)}  page ${value.pagePartMs.toFixed(2).padStart(6)}  run ${value.fps.toFixed(1).padStart(5)} fps`,
          );
      }
    }
    out.push(
      `load average (1, 5, 15 min): before ${before}, after ${loadAverage()}`,
    );
    console.log(out.join("\n"));
  } finally {
    await server.close();
  }
});
