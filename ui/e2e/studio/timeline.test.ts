import type { Page } from "@playwright/test";
import { rect, timeUnder } from "../timeline/measure";
import { copyReference, expect, openStudio, test } from "./harness";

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

// A large square bubble with a thick border of the same grey, nothing drawn around it.
const bordered = JSON.stringify({
  version: 2,
  kind: "pelko-project",
  style: {
    webcam: {
      enabled: true,
      mode: "bubble",
      shape: "square",
      corner: 0,
      border: true,
      size: 0.4,
      borderWidth: 1,
      borderColor: "#808080",
      shadow: false,
      backdrop: false,
      motion: "none",
      label: "",
    },
  },
});

/**
 * The edges of what is drawn in the grey on the preview canvas, in screen (CSS) pixels. A pixel
 * counts for its row when the next two to its right are grey too, for its column when the two
 * below are; the edges are the longest runs of rows and of columns with more than 2 such pixels.
 * The one-pixel seams between the video's bars and its stray grey pixels do not count, a filled
 * plate and a thick ring do.
 */
async function drawnPlate(page: Page) {
  return page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>(".preview-canvas")!;
    const { data, width, height } = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height);
    const grey = new Uint8Array(width * height);
    for (let i = 0; i < width * height; i++) {
      const [r, g, b] = [data[i * 4], data[i * 4 + 1], data[i * 4 + 2]];
      grey[i] = Math.max(r, g, b) - Math.min(r, g, b) <= 4 && Math.abs(r - 128) <= 4 ? 1 : 0;
    }
    const rows = new Array<number>(height).fill(0);
    const cols = new Array<number>(width).fill(0);
    for (let y = 0; y < height - 2; y++)
      for (let x = 0; x < width - 2; x++) {
        const i = y * width + x;
        if (!grey[i]) continue;
        if (grey[i + 1] && grey[i + 2]) rows[y]++;
        if (grey[i + width] && grey[i + 2 * width]) cols[x]++;
      }
    const longestRun = (counts: number[]) => {
      let best = [0, 0];
      for (let i = 0, start = 0; i <= counts.length; i++) {
        if (i < counts.length && counts[i] > 2) continue;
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

/**
 * How far the handle box's edges lie from the grey drawn, at most, once the preview has settled:
 * while the webcam seeks after a step, a frame can go without the bubble and its box with it.
 */
async function expectOnGrey(page: Page, selector: string, dpr: number) {
  await expect(page.locator(selector)).toBeVisible();
  const offBy = async () => {
    const drawn = await drawnPlate(page);
    const b = await page.locator(selector).boundingBox();
    if (!b || drawn.right - drawn.left < 20) return Number.POSITIVE_INFINITY;
    const box = { left: b.x, top: b.y, right: b.x + b.width, bottom: b.y + b.height };
    return Math.max(...(["left", "top", "right", "bottom"] as const).map((k) => Math.abs(box[k] - drawn[k])));
  };
  await expect.poll(offBy, { message: `${selector} on the grey`, timeout: 10_000 }).toBeLessThanOrEqual(1 / dpr);
}

for (const dpr of [1, 2])
  test.describe(`at device pixel ratio ${dpr}`, () => {
    test.use({ deviceScaleFactor: dpr });

    test("a selected text's handle box sits on the plate the preview drew", async ({ studioPage: page, program }) => {
      await openStudio(page, await copyReference(program, `rec-176500000040${dpr}`, plated));
      await page.locator('[data-block="t1"]').click();
      // Off the text's first frame, where its entrance has not begun.
      for (let i = 0; i < 6; i++) await page.keyboard.press("Shift+ArrowRight");
      await expectOnGrey(page, ".vp-text", dpr);
    });

    test("the camera bubble's handle box sits on the bubble the preview drew", async ({ studioPage: page, program }) => {
      await openStudio(page, await copyReference(program, `rec-176500000041${dpr}`, bordered, { webcam: true }));
      await page.getByRole("button", { name: "Camera" }).click();
      for (let i = 0; i < 6; i++) await page.keyboard.press("Shift+ArrowRight");
      await expectOnGrey(page, ".vp-bubble", dpr);
    });
  });
