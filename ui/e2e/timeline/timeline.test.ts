import { test as base, expect } from "@playwright/test";
import { buildAndServe, type ServedPage } from "../support/serve";
import { rect, timeUnder } from "./measure";

const test = base.extend<object, { served: ServedPage }>({
  served: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "page.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

test.describe("timeline in Chromium", () => {
  test("Ctrl + wheel up keeps the time under the pointer, and the page does not zoom", async ({ page, served }) => {
    await page.goto(served.url);
    const scroll = await rect(page, ".tl-scroll");
    const x = scroll.x + scroll.width * 0.7;
    const before = await timeUnder(page, x);
    await page.mouse.move(x, scroll.y + 60);
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, -100);
    await page.mouse.wheel(0, -100);
    await page.keyboard.up("Control");
    await expect(page.locator(".timeline")).toHaveClass(/\bzoomed\b/);
    await expect(page.locator(".timeline-stack")).toHaveAttribute("style", /width: 156\.25%/);
    expect(await timeUnder(page, x)).toBeCloseTo(before, 1);
    expect(await page.evaluate(() => window.visualViewport?.scale)).toBe(1);
    // Shift + wheel scrolls sideways and leaves the still playhead behind.
    const left = await page.locator(".tl-scroll").evaluate((el) => el.scrollLeft);
    await page.keyboard.down("Shift");
    await page.mouse.wheel(0, 120);
    await page.keyboard.up("Shift");
    await expect.poll(() => page.locator(".tl-scroll").evaluate((el) => el.scrollLeft)).toBeGreaterThan(left);
  });

  test("a block dragged near the playhead snaps to it and shows the mark", async ({ page, served }) => {
    await page.goto(served.url);
    const stack = await rect(page, ".timeline-stack");
    const px = (t: number) => stack.x + (t / 60) * stack.width;
    // Seek to 30 s, then drag the block starting at 20 s to 4 px short of the playhead.
    await page.mouse.click(px(30), (await rect(page, ".tl-ruler")).y + 12);
    const block = await rect(page, '[data-block="z2"]');
    await page.mouse.move(block.x + 10, block.y + 10);
    await page.mouse.down();
    await expect(page.locator("body")).toHaveClass(/\btl-dragging\b/);
    await page.mouse.move(block.x + 10 + (px(30) - px(20)) - 4, block.y + 10, { steps: 5 });
    await expect(page.locator(".tl-snap")).toHaveCount(1);
    await page.mouse.up();
    await expect(page.locator(".tl-snap")).toHaveCount(0);
    await expect(page.locator("body")).not.toHaveClass(/\btl-dragging\b/);
  });
});
