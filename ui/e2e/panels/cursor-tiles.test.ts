import { test as base, expect, type Page } from "@playwright/test";
import { buildAndServe } from "../support/serve";

const SHOTS = "test-results/panels";

const test = base.extend<object, { tilesUrl: string }>({
  tilesUrl: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const page = await buildAndServe(import.meta.dirname, "cursor-tiles.html");
      try {
        await use(page.url);
      } finally {
        await page.close();
      }
    },
    { scope: "worker" },
  ],
});

interface Tile {
  width: number;
  height: number;
  cssWidth: number;
  cssHeight: number;
}

async function tiles(page: Page): Promise<Record<string, Tile>> {
  await page.locator(".cur-tile canvas").first().waitFor();
  return page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll<HTMLButtonElement>(".cur-tile")].map((b) => {
        const c = b.querySelector("canvas")!;
        const r = c.getBoundingClientRect();
        return [b.title, { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height }];
      }),
    ),
  );
}

/** RGBA of the backing pixel under a CSS point of the named tile. */
function pixel(page: Page, title: string, x: number, y: number) {
  return page.evaluate(
    ([title, x, y]) => {
      const c = document.querySelector<HTMLCanvasElement>(`.cur-tile[title="${title}"] canvas`)!;
      const k = c.width / 54;
      return [...c.getContext("2d")!.getImageData(Math.floor(x * k), Math.floor(y * k), 1, 1).data];
    },
    [title, x, y] as const,
  );
}

for (const [dpr, backing] of [
  [1, [54, 46]],
  [2, [108, 92]],
  [4, [162, 138]],
] as const) {
  test.describe(`at device pixel ratio ${dpr}`, () => {
    test.use({ deviceScaleFactor: dpr });
    test(`tiles show 54 × 46 backed at ${backing.join(" × ")}`, async ({ page, tilesUrl }) => {
      await page.goto(tilesUrl);
      const all = await tiles(page);
      expect(Object.keys(all)).toEqual(["Arrow", "Dark", "Mac", "Solar", "Pointer", "Hand", "Custom", "Hidden"]);
      for (const tile of Object.values(all))
        expect(tile).toEqual({ width: backing[0], height: backing[1], cssWidth: 54, cssHeight: 46 });
      await page.locator("main").screenshot({ path: `${SHOTS}/cursor-tiles@${dpr}x.png` });
    });
  });
}

test.describe("tile pictures", () => {
  test.use({ deviceScaleFactor: 4 });

  test("the arrow's tip sits at (18.36, 7.36), white with its dark edge", async ({ page, tilesUrl }) => {
    await page.goto(tilesUrl);
    await tiles(page);
    // Just inside the tip: painted. Above and left of it: empty.
    const inside = await pixel(page, "Arrow", 18.9, 8.6);
    expect(inside[3]).toBeGreaterThan(200);
    expect(await pixel(page, "Arrow", 16.5, 5.5)).toEqual([0, 0, 0, 0]);
    // Down the body the fill is white.
    const body = await pixel(page, "Arrow", 20.5, 17);
    expect(body.slice(0, 3).every((v) => v > 230)).toBe(true);
  });

  test("the hidden pointer is a grey slashed circle", async ({ page, tilesUrl }) => {
    await page.goto(tilesUrl);
    await tiles(page);
    // On the slash from (19, 31) to (35, 15), away from the circle.
    for (const [x, y] of [
      [24, 26],
      [27, 23],
      [31, 19],
    ]) {
      const [r, g, b, a] = await pixel(page, "Hidden", x, y);
      expect(
        [r, g, b].every((v) => Math.abs(v - 140) <= 3),
        `${x},${y}: ${[r, g, b]}`,
      ).toBe(true);
      expect(a).toBeGreaterThan(180);
    }
    // On the circle, straight above the centre; inside it, off the slash, nothing.
    expect((await pixel(page, "Hidden", 27, 12))[3]).toBeGreaterThan(150);
    expect((await pixel(page, "Hidden", 23, 19))[3]).toBe(0);
  });

  test("a custom pointer without a picture is a grey plus; the fill paints the drawn pointers", async ({ page, tilesUrl }) => {
    await page.goto(`${tilesUrl}?fill=${encodeURIComponent("#ff6b6b")}`);
    await tiles(page);
    const [r, g, b] = await pixel(page, "Custom", 27 + 5, 23);
    expect([r, g, b].every((v) => Math.abs(v - 140) <= 3)).toBe(true);
    expect((await pixel(page, "Custom", 27 + 5, 23 + 4))[3]).toBe(0);
    const body = await pixel(page, "Arrow", 20.5, 17);
    expect(body.slice(0, 3)).toEqual([255, 107, 107]);
  });
});

test.describe("a custom pointer picture", () => {
  test.use({ deviceScaleFactor: 2 });

  test("the tile shows the plus until the picture has loaded, then the picture by its hotspot", async ({ page, tilesUrl }) => {
    await page.goto(`${tilesUrl}?picture=1`);
    await tiles(page);
    const plus = await pixel(page, "Custom", 32, 23);
    expect(plus.slice(0, 3).every((v) => Math.abs(v - 140) <= 3)).toBe(true);

    await page.evaluate(() => window.loadPicture!());
    // Drawn 1.6 × 30 = 48 wide with its (0.08, 0.06) hotspot on (18.36, 7.36): from (14.5, 4.5) on.
    await expect.poll(() => pixel(page, "Custom", 30, 30)).toEqual([255, 0, 0, 255]);
    expect((await pixel(page, "Custom", 16, 6))[0]).toBeGreaterThan(200);
    expect((await pixel(page, "Custom", 13, 3))[3]).toBeLessThan(100);
    // Where the picture lies in its own tile, the arrow's tile stays empty.
    expect(await pixel(page, "Arrow", 45, 40)).toEqual([0, 0, 0, 0]);
  });
});
