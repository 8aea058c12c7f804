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

// Every row of every kind's editor inside the 292 px inspector, with nothing past its edge.
test("each kind's editor fits the inspector", async ({ page, glyphsUrl }) => {
  await page.setViewportSize({ width: 800, height: 1400 });
  await page.goto(`${glyphsUrl}?view=panel&select=none`);
  const heads = page.locator(".acc-head");
  const count = await heads.count();
  expect(count).toBe(38);
  const overflow: string[] = [];
  for (let i = 0; i < count; i++) {
    // Adding selects the new effect, which opens its section on the editor.
    await heads.nth(i).locator(".acc-add").click();
    const name = await heads.nth(i).locator(".acc-name").textContent();
    overflow.push(
      ...(await page.evaluate((kind) => {
        const panel = document.querySelector(".inspector")!;
        const limit = panel.getBoundingClientRect().right - 16;
        const editor = document.querySelector(".fx-editor")!;
        return [...editor.querySelectorAll("*")]
          .filter((el) => el.getBoundingClientRect().right > limit + 0.5)
          .map((el) => `${kind}: ${el.className || el.tagName} ${el.textContent?.slice(0, 20)}`);
      }, name)),
    );
  }
  expect(overflow).toEqual([]);
});

for (const [select, name, theme] of [
  ["c1", "callout", "light"],
  ["c1", "callout", "dark"],
  ["s1", "sticker", "light"],
  ["k1", "check", "dark"],
] as const) {
  test(`the ${name} editor in the inspector in ${theme}`, async ({ page, glyphsUrl }) => {
    await page.setViewportSize({ width: 800, height: 1400 });
    await page.goto(`${glyphsUrl}?view=panel&select=${select}&theme=${theme}`);
    await page.evaluate(async () => {
      await document.fonts.load('20px "Segoe UI Emoji"', "👍😀");
      await document.fonts.ready;
    });
    await page.waitForTimeout(250);
    await page.locator(".acc.open").screenshot({ path: `${SHOTS}/effects-panel-${name}-${theme}.png` });
  });
}
