import { test as base, expect, type Page } from "@playwright/test";
import { expectGolden } from "./golden";
import { buildAndServe, type ServedPage } from "../support/serve";
import type {} from "./pictureSections-entry";

const test = base.extend<object, { picturesPage: ServedPage }>({
  picturesPage: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "pictureSections.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker", timeout: 180_000 },
  ],
});

async function open(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.waitForFunction(() => window.pictureSections !== undefined);
  await page.evaluate(() => window.pictureSections.prepare());
}

const png = (dataUrl: string) => Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");

for (const name of [
  "picture-templates-1",
  "picture-templates-2",
  "picture-templates-3",
  "picture-timed",
  "picture-variants",
  "picture-portrait",
])
  test(`the ${name} sheet matches its golden`, async ({ page, picturesPage }) => {
    await open(page, picturesPage.url);
    expectGolden(png(await page.evaluate((n) => window.pictureSections.sheets[n](), name)), name);
  });

// The bundled colour-emoji face stores its glyphs as SVG, which Chromium does not draw: its emoji
// come out empty (measured, but no pixels). Kept as the check a colour face must pass.
test.fixme("emoji draw in colour: bento tiles, and chat text through its fallback face", async ({ page, picturesPage }) => {
  await open(page, picturesPage.url);
  const got = await page.evaluate(() => {
    const P = window.pictureSections;
    const coloured = (font: string, text: string) => {
      const c = document.createElement("canvas");
      [c.width, c.height] = [120, 80];
      const g = c.getContext("2d", { willReadFrequently: true })!;
      g.font = font;
      g.textBaseline = "middle";
      g.fillStyle = "#000000";
      g.fillText(text, 10, 40);
      const d = g.getImageData(0, 0, 120, 80).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4)
        if (d[i + 3] > 200 && Math.max(d[i], d[i + 1], d[i + 2]) - Math.min(d[i], d[i + 1], d[i + 2]) > 80) n++;
      return n;
    };
    return {
      bento: coloured(P.emojiFont(48), "🎯"),
      chat: coloured(P.withEmoji(P.sectionFont(500, 48, "manrope")), "🔥"),
    };
  });
  expect(got.bento).toBeGreaterThan(300);
  expect(got.chat).toBeGreaterThan(300);
});
