import { test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { figuresInEngines, type PageFigure } from "./qt-page";

interface Timing {
  op: number;
  batched: number;
}
type Figure = PageFigure<string | Timing>;

const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const ms = (v: number | undefined) => (v === undefined ? "-" : v.toFixed(2));

test("2D canvas operations, in Chromium and in Qt WebEngine", async ({ page }) => {
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const { serveMedia } = await import("../ui/e2e/media/server");
  const script = await bundleModule(join(__dirname, "canvas-ops-entry.ts"), "canvasOpsBench");
  const server = await serveMedia(tmpdir(), script);
  const query = new URLSearchParams({
    canvas: process.env.PELKO_BENCH_CANVAS ?? "default",
    rounds: process.env.PELKO_BENCH_ROUNDS ?? "15",
  });
  if (process.env.PELKO_BENCH_OPS) query.set("ops", process.env.PELKO_BENCH_OPS);
  if (process.env.PELKO_BENCH_HOLD) query.set("hold", process.env.PELKO_BENCH_HOLD);
  const url = `${server.origin}/?${query}`;
  try {
    const before = loadAverage();
    const { chromium, qt } = await figuresInEngines<string | Timing>(page, url);
    const find = (figures: Figure[] | string, name: string) =>
      typeof figures === "string" ? undefined : figures.find((f) => f.name === name)?.value;
    const names = [chromium, qt].flatMap((f) => (typeof f === "string" ? [] : f.map((x) => x.name)));
    const out = [
      "2D canvas operations on a 1920x1080 canvas, ms per operation (median of single reads; mean of batched)",
      `${"".padEnd(34)}${"Chromium".padEnd(20)}${"Qt WebEngine".padEnd(20)}Qt / Chromium`,
      `${"".padEnd(34)}${"op".padEnd(10)}${"batched".padEnd(10)}${"op".padEnd(10)}${"batched".padEnd(10)}${"op".padEnd(8)}batched`,
    ];
    for (const name of [...new Set(names)]) {
      const c = find(chromium, name);
      const q = find(qt, name);
      if (typeof c === "object" || typeof q === "object") {
        const ct = typeof c === "object" ? c : undefined;
        const qtt = typeof q === "object" ? q : undefined;
        const ratio = (a?: number, b?: number) => (a !== undefined && b ? (a / b).toFixed(1) : "-");
        out.push(
          `${name.padEnd(34)}${ms(ct?.op).padEnd(10)}${ms(ct?.batched).padEnd(10)}${ms(qtt?.op).padEnd(10)}${ms(qtt?.batched).padEnd(10)}${ratio(qtt?.op, ct?.op).padEnd(8)}${ratio(qtt?.batched, ct?.batched)}`,
        );
      } else out.push(`${name.padEnd(34)}${String(c ?? "-").padEnd(20)}${String(q ?? "-")}`);
    }
    out.push(`load average (1, 5, 15 min): before ${before}, after ${loadAverage()}`);
    if (process.env.QTWEBENGINE_CHROMIUM_FLAGS) out.push(`QTWEBENGINE_CHROMIUM_FLAGS: ${process.env.QTWEBENGINE_CHROMIUM_FLAGS}`);
    if (typeof chromium === "string") out.push(`Chromium: ${chromium}`);
    if (typeof qt === "string") out.push(`Qt WebEngine: ${qt}`);
    console.log(out.join("\n"));
  } finally {
    await server.close();
  }
});
