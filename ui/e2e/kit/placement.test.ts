import type { Page } from "@playwright/test";
import { expect, test } from "./fixtures";

async function box(page: Page, selector: string) {
  const b = await page.locator(selector).boundingBox();
  if (!b) throw new Error(`${selector} is not visible`);
  return { left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height, width: b.width, height: b.height };
}

test.beforeEach(async ({ page, gallery }) => {
  await page.goto(gallery.url + "?view=edges");
  await page.emulateMedia({ reducedMotion: "reduce" });
});

// The panels animate in with a small slide; measure once the animation has ended.
async function settled(page: Page, selector: string) {
  await page.locator(selector).waitFor();
  await page.waitForFunction(
    (s) =>
      document
        .querySelector(s)
        ?.getAnimations()
        .every((a) => a.playState === "finished") ?? false,
    selector,
  );
}

test.describe("colour picker panel", () => {
  test("near the bottom-right corner it opens upward, 8px inside the right edge", async ({ page }) => {
    await page.locator('[data-testid="picker-br"] .cp-btn').click();
    await settled(page, ".cp-panel");
    const button = await box(page, '[data-testid="picker-br"] .cp-btn');
    const panel = await box(page, ".cp-panel");
    const width = page.viewportSize()!.width;
    await expect(page.locator(".cp-panel")).toHaveClass(/\bup\b/);
    expect(panel.width).toBe(236);
    expect(panel.height).toBe(318);
    expect(panel.right).toBe(width - 8);
    expect(panel.bottom).toBe(button.top - 8);
  });

  test("near the top-left corner it opens downward and keeps 8px from the left edge", async ({ page }) => {
    await page.locator('[data-testid="picker-tl"] .cp-btn').click();
    await settled(page, ".cp-panel");
    const button = await box(page, '[data-testid="picker-tl"] .cp-btn');
    const panel = await box(page, ".cp-panel");
    await expect(page.locator(".cp-panel")).not.toHaveClass(/\bup\b/);
    expect(panel.left).toBe(8);
    expect(panel.top).toBe(button.bottom + 8);
  });

  test("it follows its button when the window is resized", async ({ page }) => {
    await page.locator('[data-testid="picker-br"] .cp-btn').click();
    await page.setViewportSize({ width: 900, height: 700 });
    await expect.poll(async () => (await box(page, ".cp-panel")).right).toBe(900 - 8);
    const button = await box(page, '[data-testid="picker-br"] .cp-btn');
    expect((await box(page, ".cp-panel")).bottom).toBe(button.top - 8);
  });

  test("dragging the square and the bar changes the colour at once", async ({ page }) => {
    await page.locator('[data-testid="picker-tl"] .cp-btn').click();
    await settled(page, ".cp-panel");
    const sv = await box(page, ".cp-sv");
    const hue = await box(page, ".cp-hue");
    const field = page.getByLabel("Hex colour");
    // Top-right corner of the square: full saturation and value at the current hue.
    await page.mouse.move(sv.right + 20, sv.top - 20);
    await page.mouse.move(sv.left + 2, sv.top + 2);
    await page.mouse.down();
    await page.mouse.move(sv.right + 30, sv.top - 30, { steps: 4 });
    await page.mouse.up();
    await expect(field).toHaveValue("FF0033");
    // Then the hue bar, a third of the way: green, give or take the pointer's rounding.
    await page.mouse.move(hue.left + hue.width / 3, hue.top + hue.height / 2);
    await page.mouse.down();
    await page.mouse.up();
    await expect(field).toHaveValue(/^0[0-9A-F]FF0[0-9A-F]$/);
    await page.keyboard.press("Escape");
    await expect(page.locator(".cp-panel")).toHaveCount(0);
    await expect(page.locator('[data-testid="picker-br"] .cp-btn')).toHaveAttribute("style", /--cp-color: #0[0-9a-f]ff0[0-9a-f]/);
  });
});

test.describe("select list", () => {
  test("near the bottom it opens upward, ending 6px above the button", async ({ page }) => {
    await page.getByTitle("Many").click();
    await settled(page, ".sel-list");
    const button = await box(page, '[data-testid="select-bottom"] .sel');
    const list = await box(page, ".sel-list");
    await expect(page.locator(".sel-list")).toHaveClass(/\bup\b/);
    expect(list.height).toBe(280);
    expect(list.bottom).toBe(button.top - 6);
    expect(list.left).toBe(button.left);
    expect(list.width).toBe(button.width);
    // The chosen option is in view even though the list scrolls.
    await expect(page.getByRole("option", { name: "Option 3" })).toBeInViewport();
  });

  test("a single option gets the 96px minimum height", async ({ page }) => {
    await page.getByTitle("One").click();
    await settled(page, ".sel-list");
    const button = await box(page, '[data-testid="select-one"] .sel');
    const list = await box(page, ".sel-list");
    expect(list.height).toBe(96);
    expect(list.top).toBe(button.bottom + 6);
  });

  test("in a short window it takes the larger side and never rises above 8px", async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 250 });
    await page.getByTitle("Many").click();
    await settled(page, ".sel-list");
    const button = await box(page, '[data-testid="select-bottom"] .sel');
    const list = await box(page, ".sel-list");
    expect(list.top).toBe(8);
    expect(list.height).toBe(button.top - 12);
  });

  test("keys work on the real button: Space opens and stays open, Enter chooses", async ({ page }) => {
    const button = page.getByTitle("Top");
    await button.focus();
    await page.keyboard.press(" ");
    await expect(page.getByRole("listbox")).toBeVisible();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await expect(page.getByRole("listbox")).toHaveCount(0);
    await expect(page.getByTestId("chosen")).toHaveText("o5");
    await expect(button).toBeFocused();
    await page.keyboard.press(" ");
    await page.keyboard.press("End");
    await page.keyboard.press(" ");
    await expect(page.getByTestId("chosen")).toHaveText("o11");
    await expect(page.getByRole("listbox")).toHaveCount(0);
  });

  test("a window resize closes it", async ({ page }) => {
    await page.getByTitle("Top").click();
    await expect(page.getByRole("listbox")).toBeVisible();
    await page.setViewportSize({ width: 1000, height: 700 });
    await expect(page.getByRole("listbox")).toHaveCount(0);
  });
});
