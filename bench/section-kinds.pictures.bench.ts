import { test } from "@playwright/test";
import { join } from "node:path";
import { figuresInEngines } from "./qt-page";
import { benchQuery, kindsTable, type Moment } from "./section-kinds.table";

test("picture and people sections at 1920x1080, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const served = await buildAndServe(
    join(__dirname, "section-kinds-page"),
    "index.html",
  );
  try {
    const { chromium, qt } = await figuresInEngines<Moment | string>(
      page,
      `${served.url}?${benchQuery()}`,
    );
    const frames = process.env.PELKO_BENCH_FRAMES ?? "40";
    console.log(
      kindsTable(
        `picture and people section kinds, 1920x1080, decoded pictures 1920 px across: p95 ms of the whole frame and of the kind drawer alone, ${frames} frames per moment`,
        chromium,
        qt,
      ),
    );
  } finally {
    await served.close();
  }
});
