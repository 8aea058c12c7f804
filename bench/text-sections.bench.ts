import { test } from "@playwright/test";
import { join } from "node:path";
import { figuresInQt, pageFigures, type PageFigure } from "./qt-page";
import type { Row } from "./text-sections-page/entry";

type Figures = PageFigure<Row | string>[] | string;

const cell = (f: Figures, name: string) => {
  const r =
    typeof f === "string"
      ? undefined
      : (f.find((x) => x.name === name)?.value as Row | undefined);
  return r
    ? `${r.p50.toFixed(2).padStart(6)} ${r.p95.toFixed(2).padStart(6)}`
    : `${"-".padStart(6)} ${"-".padStart(6)}`;
};

const verdict = (f: Figures, name: string, target: number) => {
  const r =
    typeof f === "string"
      ? undefined
      : (f.find((x) => x.name === name)?.value as Row | undefined);
  return r === undefined ? "" : r.p95 <= target ? "ok" : "OVER";
};

test("text overlays and section cards at 1920x1080, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const served = await buildAndServe(
    join(__dirname, "text-sections-page"),
    "index.html",
  );
  try {
    const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt";
    let chromium: Figures = "left out (PELKO_BENCH_ENGINES)";
    if (engines.includes("chromium")) {
      const lines: string[] = [];
      const done = new Promise<void>((resolve) =>
        page.on("console", (m) => {
          lines.push(m.text());
          if (/^bench:(done|fail)/.test(m.text())) resolve();
        }),
      );
      await page.goto(served.url);
      await done;
      chromium = pageFigures<Row | string>(lines);
    }
    const qt: Figures = engines.includes("qt")
      ? await figuresInQt<Row | string>(served.url)
      : "left out (PELKO_BENCH_ENGINES)";
    const source = typeof chromium === "string" ? qt : chromium;
    const rows =
      typeof source === "string"
        ? []
        : source.filter((f) => f.name !== "engine");
    const pad = Math.max(20, ...rows.map((r) => r.name.length));
    const engine = (f: Figures) =>
      typeof f === "string"
        ? "-"
        : String(f.find((x) => x.name === "engine")?.value);
    const out = [
      "text overlays (40 characters, each look mid-entrance) and section cards at 1920x1080, ms per frame, each flushed by a 1x1 getImageData",
      `${"".padEnd(pad)}  ${"Chromium".padEnd(16)}${"Qt WebEngine".padEnd(16)}`,
      `${"".padEnd(pad)}  ${"   p50    p95".padEnd(16)}${"   p50    p95".padEnd(16)}target (p95)`,
      ...rows.map((r) => {
        const { target } = r.value as Row;
        const aim =
          target > 0
            ? `<= ${target}  ${[verdict(chromium, r.name, target), verdict(qt, r.name, target)].join(" ")}`
            : "for scale";
        return `${r.name.padEnd(pad)}  ${cell(chromium, r.name).padEnd(16)}${cell(qt, r.name).padEnd(16)}${aim}`;
      }),
      `engines: Chromium ${engine(chromium)}, Qt WebEngine ${engine(qt)}`,
    ];
    if (typeof chromium === "string") out.push(`Chromium: ${chromium}`);
    if (typeof qt === "string") out.push(`Qt WebEngine: ${qt}`);
    console.log(out.join("\n"));
  } finally {
    await served.close();
  }
});
