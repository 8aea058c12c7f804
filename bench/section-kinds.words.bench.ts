import { test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { figuresInEngines } from "./qt-page";
import { benchQuery, kindsTable, type Moment } from "./section-kinds.table";

const repo = join(__dirname, "..");
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(repo, "ui", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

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
    const { chromium, qt } = await figuresInEngines<Moment | string>(
      page,
      `${server.origin}/?${benchQuery()}`,
    );
    const frames = process.env.PELKO_BENCH_FRAMES ?? "60";
    console.log(
      kindsTable(
        `word, list, number and chart section kinds, 1920x1080: p95 ms of the whole frame and of the kind drawer alone, ${frames} frames per moment`,
        chromium,
        qt,
      ),
    );
  } finally {
    await server.close();
  }
});
