import type { Page } from "@playwright/test";
import { copyReference, expect, openStudio, test } from "./harness";

async function rect(page: Page, selector: string) {
  const b = await page.locator(selector).first().boundingBox();
  if (!b) throw new Error(`${selector} is not visible`);
  return b;
}

/** The output time under a screen x, from the stack's box as laid out now (the edit is 60 s). */
async function timeUnder(page: Page, x: number) {
  const stack = await rect(page, ".timeline-stack");
  return ((x - stack.x) / stack.width) * 60;
}

test("Ctrl + wheel up over the timeline keeps the time under the pointer, and the page does not zoom", async ({
  studioPage: page,
  program,
}) => {
  await openStudio(page, await copyReference(program, "rec-1765000000301"));
  await page.locator(".tl-clip").first().waitFor();
  const scroll = await rect(page, ".tl-scroll");
  const x = scroll.x + scroll.width * 0.7;
  const before = await timeUnder(page, x);
  await page.mouse.move(x, scroll.y + scroll.height / 2);
  await page.keyboard.down("Control");
  await page.mouse.wheel(0, -100);
  await page.mouse.wheel(0, -100);
  await page.keyboard.up("Control");
  await expect(page.locator(".timeline")).toHaveClass(/\bzoomed\b/);
  expect(await timeUnder(page, x)).toBeCloseTo(before, 1);
  expect(await page.evaluate(() => window.visualViewport?.scale)).toBe(1);
});

test.describe("the clip menu", () => {
  const openAt = async (page: Page, x: number, y: number) => {
    await page
      .locator(".tl-clip")
      .first()
      .evaluate(
        (clip, [x, y]) => {
          clip.dispatchEvent(
            new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: x, clientY: y }),
          );
        },
        [x, y],
      );
    await page.evaluate(() => document.fonts.ready);
  };

  test("opened 20 px above the bottom opens upwards; near the right edge it stays 8 px inside", async ({
    studioPage: page,
    program,
  }) => {
    await openStudio(page, await copyReference(program, "rec-1765000000302"));
    await page.locator(".tl-clip").first().waitFor();
    const { width, height } = page.viewportSize()!;
    await openAt(page, 300, height - 20);
    const menu = () => rect(page, ".clip-menu");
    await expect.poll(async () => Math.round((await menu()).y + (await menu()).height)).toBe(height - 20);
    expect((await menu()).x).toBe(300);
    await page.keyboard.press("Escape");
    await expect(page.locator(".clip-menu")).toHaveCount(0);

    await openAt(page, width - 30, 100);
    await expect.poll(async () => Math.round((await menu()).x + (await menu()).width)).toBe(width - 8);
    expect((await menu()).y).toBe(100);
  });
});

// A text on a plate of a colour the reference video does not hold.
const plated = JSON.stringify({
  version: 2,
  kind: "pelko-project",
  texts: [
    {
      id: "t1",
      start: 0,
      end: 60,
      text: "Handle",
      color: "#808080",
      x: 0.3,
      y: 0.3,
      bg: "#808080",
      bgOpacity: 1,
      anim: "none",
      animOut: "none",
      shadow: 0,
    },
  ],
});

/**
 * The edges of the plate's pixels on the preview canvas, in screen (CSS) pixels: the longest run of
 * rows and of columns each holding more than 20 of them, so neither a stray pixel of the video's
 * grey nor the blended seam between two of its bars counts.
 */
async function drawnPlate(page: Page) {
  return page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>(".preview-canvas")!;
    const { data, width, height } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
    const rows = new Array<number>(height).fill(0);
    const cols = new Array<number>(width).fill(0);
    for (let y = 0; y < height; y++)
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4;
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (Math.max(r, g, b) - Math.min(r, g, b) > 4 || Math.abs(r - 128) > 4) continue;
        rows[y]++;
        cols[x]++;
      }
    const longestRun = (counts: number[]) => {
      let best = [0, 0];
      for (let i = 0, start = 0; i <= counts.length; i++) {
        if (i < counts.length && counts[i] > 20) continue;
        if (i - start > best[1] - best[0]) best = [start, i];
        start = i + 1;
      }
      return best;
    };
    const [x0, x1] = longestRun(cols);
    const [y0, y1] = longestRun(rows);
    const r = canvas.getBoundingClientRect();
    const k = r.width / width;
    return { left: r.left + x0 * k, top: r.top + y0 * k, right: r.left + x1 * k, bottom: r.top + y1 * k };
  });
}

for (const dpr of [1, 2])
  test.describe(`at device pixel ratio ${dpr}`, () => {
    test.use({ deviceScaleFactor: dpr });

    test("a selected text's handle box sits on the plate the preview drew", async ({ studioPage: page, program }) => {
      await openStudio(page, await copyReference(program, `rec-176500000040${dpr}`, plated));
      await page.locator('[data-block="t1"]').click();
      for (let i = 0; i < 6; i++) await page.keyboard.press("Shift+ArrowRight");
      await expect(page.locator(".vp-text")).toBeVisible();
      await expect.poll(async () => ((p) => p.right - p.left)(await drawnPlate(page)), { timeout: 10_000 }).toBeGreaterThan(20);
      const drawn = await drawnPlate(page);
      const b = (await page.locator(".vp-text").boundingBox())!;
      const box = { left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height };
      for (const k of ["left", "top", "right", "bottom"] as const)
        expect(Math.abs(box[k] - drawn[k]), k).toBeLessThanOrEqual(1 / dpr);
    });
  });
