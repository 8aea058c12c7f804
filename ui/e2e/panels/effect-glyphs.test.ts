import { test as base, expect } from "@playwright/test";
import { buildAndServe } from "../support/serve";

const SHOTS = "test-results/panels";

const test = base.extend<object, { glyphsUrl: string }>({
  glyphsUrl: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "effect-glyphs.html");
      try {
        await use(page.url);
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

for (const theme of ["light", "dark"] as const) {
  test(`every glyph at 18 px in ${theme}`, async ({ page, glyphsUrl }) => {
    await page.goto(`${glyphsUrl}?theme=${theme}`);
    await page.evaluate(() => document.fonts.ready);
    const boxes = await page.locator(".glyph-cell svg").evaluateAll((svgs) =>
      svgs.map((s) => {
        const r = s.getBoundingClientRect();
        return [r.width, r.height];
      }),
    );
    expect(boxes.length).toBeGreaterThan(0);
    for (const box of boxes) expect(box).toEqual([18, 18]);
    await page.locator("main").screenshot({ path: `${SHOTS}/effect-glyphs-${theme}.png` });
  });
}

test.describe("close-ups", () => {
  test.use({ deviceScaleFactor: 2 });
  test("every glyph at 18 px at double density, and at 64 px", async ({ page, glyphsUrl }) => {
    await page.goto(glyphsUrl);
    await page.locator("main").screenshot({ path: `${SHOTS}/effect-glyphs@2x.png` });
    await page.goto(`${glyphsUrl}?size=64`);
    await page.locator("main").screenshot({ path: `${SHOTS}/effect-glyphs-64.png` });
  });
});
