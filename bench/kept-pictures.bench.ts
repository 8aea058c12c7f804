import { test } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { figuresInEngines } from "./qt-page";

interface Timing {
  ran: string;
  turnMs: number;
  sixMs: number;
}

const loadAverage = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

test("the reference recording's frames turned into kept canvases, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  test.setTimeout(600_000);
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    {
      encoding: "utf8",
    },
  ).trim();
  const mp4 = "rec-1700000000000.mp4";
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const { serveMedia } = await import("../ui/e2e/media/server");
  const script = await bundleModule(
    join(__dirname, "kept-pictures-entry.ts"),
    "keptPicturesBench",
  );
  const server = await serveMedia(folder, script);
  const query = new URLSearchParams({
    url: server.url(basename(mp4)),
    frames: process.env.PELKO_BENCH_FRAMES ?? "40",
  });
  try {
    const before = loadAverage();
    const { chromium, qt } = await figuresInEngines<string | number | Timing>(
      page,
      `${server.origin}/?${query}`,
    );
    const out = [
      "The reference recording's 1080p frames: turned into a kept canvas, then six draws (p50 ms a frame)",
    ];
    for (const [engine, figures] of [
      ["Chromium", chromium],
      ["Qt WebEngine", qt],
    ] as const) {
      if (typeof figures === "string") {
        out.push(`${engine}: ${figures}`);
        continue;
      }
      for (const { name, value } of figures) {
        if (typeof value === "object")
          out.push(
            `  ${engine.padEnd(13)} ${name.padEnd(24)} (ran: ${value.ran.padEnd(4)}) turn ${value.turnMs.toFixed(1).padStart(6)}  six draws ${value.sixMs.toFixed(1).padStart(6)}  total ${(value.turnMs + value.sixMs).toFixed(1).padStart(6)}`,
          );
        else out.push(`  ${engine.padEnd(13)} ${name}: ${value}`);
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
