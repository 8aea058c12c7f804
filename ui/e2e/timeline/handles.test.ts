import { test as base, expect, type Page } from "@playwright/test";
import { buildAndServe, type ServedPage } from "../support/serve";

const test = base.extend<object, { served: ServedPage }>({
  served: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "handles.html");
      try {
        await use(page);
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** The canvas pixels' box of a colour, in screen (CSS) pixels, through the canvas's own box on the page. */
async function drawnBox(page: Page, channel: "green" | "blue"): Promise<Box> {
  return page.evaluate((channel) => {
    const canvas = document.querySelector<HTMLCanvasElement>(".preview-canvas")!;
    const { data, width, height } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
    let [x0, y0, x1, y1] = [width, height, -1, -1];
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4;
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        const hit = channel === "green" ? g > 200 && r < 80 && b < 80 : b > 200 && r < 80 && g < 80;
        if (!hit) continue;
        x0 = Math.min(x0, x);
        y0 = Math.min(y0, y);
        x1 = Math.max(x1, x + 1);
        y1 = Math.max(y1, y + 1);
      }
    const r = canvas.getBoundingClientRect();
    const k = r.width / width;
    return { x: r.left + x0 * k, y: r.top + y0 * k, w: (x1 - x0) * k, h: (y1 - y0) * k };
  }, channel);
}

async function handleBox(page: Page, selector: string): Promise<Box> {
  await expect(page.locator(selector)).toBeVisible();
  const b = (await page.locator(selector).boundingBox())!;
  return { x: b.x, y: b.y, w: b.width, h: b.height };
}

for (const dpr of [1, 2])
  test.describe(`at device pixel ratio ${dpr}`, () => {
    test.use({ deviceScaleFactor: dpr });

    test("the bubble's and the text's handle boxes sit on what composeFrame drew", async ({ page, served }) => {
      await page.goto(served.url);
      await page.waitForFunction(() => (window as unknown as { handlesReady?: boolean }).handlesReady === true);
      const onePixel = 1 / dpr;
      for (const [selector, colour] of [
        [".vp-bubble", "green"],
        [".vp-text", "blue"],
      ] as const) {
        const drawn = await drawnBox(page, colour);
        const box = await handleBox(page, selector);
        expect(drawn.w, `${colour} was drawn`).toBeGreaterThan(20);
        for (const k of ["x", "y", "w", "h"] as const)
          expect(Math.abs(box[k] - drawn[k]), `${selector} ${k}`).toBeLessThanOrEqual(onePixel);
      }
    });
  });
