import { test } from "@playwright/test";
import { join } from "node:path";
import type { Figures } from "./text-sections.sections-entry";

declare global {
  interface Window {
    sectionBench: {
      run: (patch?: Record<string, unknown>, span?: number) => Figures;
    };
  }
}

const pct = (v: number[], q: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(q * v.length))
  ];
const ms = (v: number) => `${v.toFixed(1)} ms`;

test("sections: an overlay card over the recording at 1920x1080", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const script = await bundleModule(
    join(__dirname, "text-sections.sections-entry.ts"),
    "sectionBench",
  );
  await page.setContent("<!doctype html><body></body>");
  await page.addScriptTag({ content: script });
  const f = await page.evaluate(() => window.sectionBench.run());
  console.log(
    `overlay section, frosted video and card, grain, confetti: p50 ${ms(pct(f.frameMs, 0.5))}, p95 ${ms(pct(f.frameMs, 0.95))} of ${f.frameMs.length} frames   target: <= 60 ms`,
  );
  const cut = await page.evaluate(() =>
    window.sectionBench.run({ transIn: "blur", transDur: 0.8 }, 0.8),
  );
  console.log(
    `the same card cutting in with a blur (first 0.8 s): p50 ${ms(pct(cut.frameMs, 0.5))}, p95 ${ms(pct(cut.frameMs, 0.95))}   for scale`,
  );
  // Where the time goes: the same card with one part left out.
  for (const [name, patch] of Object.entries({
    "without the video frost": { bgBlur: 0 },
    "with a glass card": { cardStyle: "glass" },
    "without the card": { card: false },
    "without the grain": { overlay: "none" },
    "without the confetti": { deco: "none" },
  })) {
    const g = await page.evaluate((p) => window.sectionBench.run(p), patch);
    console.log(`  ${name.padEnd(26)} p50 ${ms(pct(g.frameMs, 0.5))}`);
  }
});
