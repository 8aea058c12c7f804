import { test } from "@playwright/test";
import { join } from "node:path";
import type { PictureSectionsApi } from "../ui/e2e/render/pictureSections-entry";

declare global {
  interface Window {
    pictureSections: PictureSectionsApi;
  }
}

const pct = (v: number[], q: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(q * v.length))
  ];
const ms = (v: number) => `${v.toFixed(2)} ms`.padStart(9);

test("picture and people sections at 1920x1080", async ({ page }) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const served = await buildAndServe(
    join(__dirname, "..", "ui", "e2e", "render"),
    "pictureSections.html",
  );
  try {
    await page.goto(served.url);
    await page.waitForFunction(() => window.pictureSections !== undefined);
    // Decoded pictures of 1920 pixels across, as imported screenshots and photos usually are.
    await page.evaluate(() => window.pictureSections.prepare(4, true));
    const rows: [string, string, Record<string, unknown>][] = [
      ...(await page.evaluate(() => window.pictureSections.templateKeys)).map(
        (k) => [k, k, {}] as [string, string, Record<string, unknown>],
      ),
      [
        "logos grey 5",
        "logos",
        {
          mediaFit: "contain",
          items: [],
          media: [1, 2, 3, 4, 1].map((n) => ({
            file: `logo${n}.png`,
            kind: "image",
            caption: "",
          })),
        },
      ],
      ["sequence", "gallery", { mediaLayout: "sequence" }],
      ["carousel", "gallery", { mediaLayout: "carousel" }],
      ["phone", "device", { device: "phone" }],
      ["browser", "device", { device: "browser" }],
    ];
    const lines = [
      `${"template".padEnd(14)}${"at".padStart(7)}   frame p50 / p95         kind p50 / p95`,
    ];
    let [worstFrame, worstKind] = [0, 0];
    for (const [name, key, patch] of rows) {
      const duration = await page.evaluate(
        (k) => window.pictureSections.section(k).duration,
        key,
      );
      for (const t of [Math.min(1.4, 0.4 * duration), duration - 0.6]) {
        const f = await page.evaluate(
          ({ key, patch, t }) => window.pictureSections.bench(key, patch, t),
          { key, patch, t },
        );
        const [frame, kind] = [pct(f.frameMs, 0.95), pct(f.kindMs, 0.95)];
        [worstFrame, worstKind] = [
          Math.max(worstFrame, frame),
          Math.max(worstKind, kind),
        ];
        lines.push(
          `${name.padEnd(14)}${`${t.toFixed(1)} s`.padStart(7)}   ${ms(pct(f.frameMs, 0.5))} /${ms(frame)}   ${ms(pct(f.kindMs, 0.5))} /${ms(kind)}`,
        );
      }
    }
    lines.push(
      `worst p95: whole frame ${ms(worstFrame)}   target: <= 33 ms;   kind drawer ${ms(worstKind)}   target: <= 12 ms`,
    );
    lines.push(
      "Qt WebEngine: not run (this benchmark has no page-runner half yet)",
    );
    console.log(lines.join("\n"));
  } finally {
    await served.close();
  }
});
