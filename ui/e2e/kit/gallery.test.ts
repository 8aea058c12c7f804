import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";

const SHOTS = "test-results/kit";

async function ready(page: Page) {
  await page.evaluate(async () => {
    await Promise.allSettled([...document.fonts].map((f) => f.load()));
    await document.fonts.ready;
  });
  // Let the entrance animations and the theme fade finish before looking.
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState === "finished"));
  await page.waitForTimeout(250);
}

const computed = (page: Page, selector: string, prop: string) =>
  page.evaluate(([s, p]) => getComputedStyle(document.querySelector(s)!).getPropertyValue(p), [selector, prop] as const);

for (const theme of ["light", "dark"] as const) {
  test(`gallery in ${theme}`, async ({ page, gallery }) => {
    await page.setViewportSize({ width: 1560, height: 1040 });
    await page.goto(`${gallery.url}?theme=${theme}`);
    await ready(page);
    await page.screenshot({ path: `${SHOTS}/gallery-${theme}.png` });

    // Open floating parts, over the inspector.
    await page.getByTitle("Background colour").click();
    await ready(page);
    await page.screenshot({ path: `${SHOTS}/picker-${theme}.png` });
    await page.keyboard.press("Escape");
    await page.getByTitle("Font").click();
    await page.keyboard.press("ArrowDown");
    await ready(page);
    await page.screenshot({ path: `${SHOTS}/select-${theme}.png` });
    await page.keyboard.press("Escape");

    await page.goto(`${gallery.url}?theme=${theme}&view=modal`);
    await ready(page);
    await page.screenshot({ path: `${SHOTS}/modal-${theme}.png` });
  });
}

test("every inspector row fits the 292px panel", async ({ page, gallery }) => {
  await page.goto(gallery.url);
  await ready(page);
  const inspector = await page.getByTestId("inspector").boundingBox();
  expect(inspector!.width).toBe(292);
  const overflow = await page.evaluate(() => {
    const panel = document.querySelector(".inspector")!;
    const limit = panel.getBoundingClientRect().right - 16;
    return [...panel.querySelectorAll(".insp-row")]
      .filter((row) => [...row.querySelectorAll("*")].some((el) => el.getBoundingClientRect().right > limit + 0.5))
      .map((row) => row.querySelector(".row-label")?.textContent);
  });
  expect(overflow).toEqual([]);
});

test("switching the theme re-colours every control at once", async ({ page, gallery }) => {
  await page.goto(gallery.url);
  await ready(page);
  const probes: [string, string, string, string][] = [
    // selector, property, light, dark
    ["body", "background-color", "rgb(242, 240, 233)", "rgb(20, 20, 18)"],
    [".toggle.on", "background-color", "rgb(222, 85, 39)", "rgb(232, 112, 63)"],
    [".btn-primary", "color", "rgb(255, 255, 255)", "rgb(20, 20, 20)"],
    [".inspector", "background-color", "rgb(253, 252, 250)", "rgb(29, 28, 26)"],
    [".seg-buttons", "background-color", "rgb(233, 231, 221)", "rgb(39, 38, 35)"],
    [".acc.open .acc-glyph", "color", "rgb(222, 85, 39)", "rgb(232, 112, 63)"],
  ];
  for (const [selector, prop, light] of probes) expect(await computed(page, selector, prop), selector).toBe(light);
  await page.evaluate(() => document.documentElement.setAttribute("data-theme", "dark"));
  for (const [selector, prop, , dark] of probes)
    await expect.poll(() => computed(page, selector, prop), { message: selector }).toBe(dark);
});

test("a hint sits on the label and carries the tooltip classes", async ({ page, gallery }) => {
  await page.goto(gallery.url);
  const hint = page.getByRole("img", { name: "How far the camera zooms in." });
  await expect(hint).toHaveClass("hint-i tip tip-left");
  await expect(hint).toHaveAttribute("data-tip", "How far the camera zooms in.");
  expect(await hint.evaluate((el) => el.closest(".row-label") !== null)).toBe(true);
});

test.describe("close-ups", () => {
  test.use({ deviceScaleFactor: 2 });
  for (const theme of ["light", "dark"] as const) {
    test(`inspector and loose controls in ${theme} at double density`, async ({ page, gallery }) => {
      await page.setViewportSize({ width: 1560, height: 1040 });
      await page.goto(`${gallery.url}?theme=${theme}`);
      await ready(page);
      await page.getByTestId("inspector").screenshot({ path: `${SHOTS}/inspector-${theme}@2x.png` });
      await page.locator(".g-card", { hasText: "Loose controls" }).screenshot({ path: `${SHOTS}/loose-${theme}@2x.png` });
    });
  }
});
