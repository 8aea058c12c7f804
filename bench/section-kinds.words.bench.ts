import { test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { figuresInQt, pageFigures, type PageFigure } from "./qt-page";

interface Moment {
  p50: number;
  p95: number;
  kindP50: number;
  kindP95: number;
}
type Figures = Map<string, Moment | string>;

const repo = join(__dirname, "..");
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(repo, "ui", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

const asFigures = (figures: PageFigure<Moment | string>[]): Figures => new Map(figures.map((f) => [f.name, f.value]));

const ms = (v: number | undefined) =>
  v === undefined ? "-" : `${v.toFixed(1)}`;

test("word, list, number and chart sections at 1920x1080, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const { serveMedia } = await import("../ui/e2e/media/server");
  const fonts = Object.fromEntries(
    [500, 600, 700].map((w) => [String(w), fontUrl(w)]),
  );
  const script =
    (await bundleModule(
      join(__dirname, "section-kinds.words-entry.ts"),
      "wordKindsBench",
    )) + `\nwindow.wordKindsBench.runAll(${JSON.stringify(fonts)});\n`;
  const server = await serveMedia(__dirname, script);
  try {
    const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt";
    const query = new URLSearchParams({
      frames: process.env.PELKO_BENCH_FRAMES ?? "60",
    });
    if (process.env.PELKO_BENCH_ONLY)
      query.set("only", process.env.PELKO_BENCH_ONLY);
    if (process.env.PELKO_BENCH_PATCH)
      query.set("patch", process.env.PELKO_BENCH_PATCH);
    const url = `${server.origin}/?${query}`;
    let chromium: Figures | string = "left out (PELKO_BENCH_ENGINES)";
    if (engines.includes("chromium")) {
      const lines: string[] = [];
      const done = new Promise<void>((resolve) =>
        page.on("console", (m) => {
          lines.push(m.text());
          if (/^bench:(done|fail)/.test(m.text())) resolve();
        }),
      );
      await page.goto(url);
      await done;
      chromium = asFigures(pageFigures<Moment | string>(lines));
    }
    const qt = engines.includes("qt")
      ? await figuresInQt<Moment | string>(url).then((f) => (typeof f === "string" ? f : asFigures(f)))
      : "left out (PELKO_BENCH_ENGINES)";
    const names = [
      ...(typeof chromium === "string"
        ? typeof qt === "string"
          ? []
          : qt.keys()
        : chromium.keys()),
    ].filter((n) => n !== "engine");
    const cell = (f: Figures | string, name: string) => {
      const m =
        typeof f === "string" ? undefined : (f.get(name) as Moment | undefined);
      return `${ms(m?.p95).padStart(6)} ${ms(m?.kindP95).padStart(6)}`;
    };
    const worst = (f: Figures | string, key: "p95" | "kindP95") =>
      typeof f === "string"
        ? undefined
        : Math.max(
            ...names.map((n) => (f.get(n) as Moment | undefined)?.[key] ?? 0),
          );
    const engine = (f: Figures | string) =>
      typeof f === "string" ? "-" : String(f.get("engine"));
    const out = [
      `section kinds, 1920x1080: p95 ms of the whole frame and of the kind drawer alone, ${process.env.PELKO_BENCH_FRAMES ?? "60"} frames per moment`,
      `${"template @ s".padEnd(18)}${"Chromium".padEnd(16)}${"Qt WebEngine".padEnd(16)}`,
      `${"".padEnd(18)}${"frame   kind".padEnd(16)}${"frame   kind".padEnd(16)}`,
      ...names.map(
        (n) =>
          `${n.padEnd(18)}${cell(chromium, n).padEnd(16)}${cell(qt, n).padEnd(16)}`,
      ),
      `${"worst".padEnd(18)}${`${ms(worst(chromium, "p95")).padStart(6)} ${ms(worst(chromium, "kindP95")).padStart(6)}`.padEnd(16)}${`${ms(worst(qt, "p95")).padStart(6)} ${ms(worst(qt, "kindP95")).padStart(6)}`.padEnd(16)}target: frame <= 33 ms, kind <= 12 ms`,
      `engines: Chromium ${engine(chromium)}, Qt WebEngine ${engine(qt)}`,
    ];
    if (typeof chromium === "string") out.push(`Chromium: ${chromium}`);
    if (typeof qt === "string") out.push(`Qt WebEngine: ${qt}`);
    console.log(out.join("\n"));
  } finally {
    await server.close();
  }
});
