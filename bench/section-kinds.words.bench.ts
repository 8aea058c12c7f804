import { test } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Figures } from "./section-kinds.words-entry";

declare global {
  interface Window {
    wordKindsBench: {
      templates: () => { key: string; duration: number }[];
      loadFonts: (urls: Record<string, string>) => Promise<void>;
      run: (key: string, t: number, frames?: number) => Figures;
    };
  }
}

const pct = (v: number[], q: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(q * v.length))
  ];
const ms = (v: number) => `${v.toFixed(2)} ms`.padStart(9);
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(__dirname, "..", "ui", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

test("word, list, number and chart sections at 1920x1080", async ({ page }) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const script = await bundleModule(
    join(__dirname, "section-kinds.words-entry.ts"),
    "wordKindsBench",
  );
  await page.setContent("<!doctype html><body></body>");
  await page.addScriptTag({ content: script });
  await page.evaluate(
    (f) => window.wordKindsBench.loadFonts(f),
    Object.fromEntries([500, 600, 700].map((w) => [String(w), fontUrl(w)])),
  );
  const list = await page.evaluate(() => window.wordKindsBench.templates());
  const lines = [
    `${"template".padEnd(12)}${"at".padStart(7)}   frame p50 / p95         kind p50 / p95`,
  ];
  let [worstFrame, worstKind] = [0, 0];
  for (const { key, duration } of list)
    for (const t of [Math.min(1.4, 0.4 * duration), duration - 0.6]) {
      const f = await page.evaluate(
        ({ key, t }) => window.wordKindsBench.run(key, t),
        { key, t },
      );
      const [frame, kind] = [pct(f.frameMs, 0.95), pct(f.kindMs, 0.95)];
      [worstFrame, worstKind] = [
        Math.max(worstFrame, frame),
        Math.max(worstKind, kind),
      ];
      lines.push(
        `${key.padEnd(12)}${`${t.toFixed(1)} s`.padStart(7)}   ${ms(pct(f.frameMs, 0.5))} /${ms(frame)}   ${ms(pct(f.kindMs, 0.5))} /${ms(kind)}`,
      );
    }
  lines.push(
    `worst p95: whole frame ${ms(worstFrame)}   target: <= 33 ms;   kind drawer ${ms(worstKind)}   target: <= 12 ms`,
  );
  lines.push(
    "Qt WebEngine: not run (this benchmark has no page-runner half yet)",
  );
  console.log(lines.join("\n"));
});
