import { expect, test, type Page } from "@playwright/test";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { expectGolden, renderScene } from "./golden";

let script: string;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "pointerScenes.ts"), "scenes");
});

interface Box {
  minX: number;
  minY: number;
  maxY: number;
  /** The middle of the topmost painted row. */
  topX: number;
}

/** Calls a scene with its own arguments on a 300 × 300 canvas and answers the box of its red pixels. */
async function redBox(page: Page, scene: string, ...args: unknown[]): Promise<Box> {
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: script });
  return page.evaluate(
    ({ scene, args }) => {
      const canvas = document.createElement("canvas");
      canvas.width = 300;
      canvas.height = 300;
      const ctx = canvas.getContext("2d")!;
      (window.scenes as unknown as Record<string, (...a: unknown[]) => void>)[scene](ctx, ...args);
      const { data } = ctx.getImageData(0, 0, 300, 300);
      let [minX, minY, maxY, topX] = [Infinity, Infinity, -Infinity, 0];
      for (let y = 0; y < 300; y++) {
        const row: number[] = [];
        for (let x = 0; x < 300; x++) {
          const i = (y * 300 + x) * 4;
          // Opaque red: the fill, not its dark shadow.
          if (data[i + 3] > 128 && data[i] > 128 && data[i + 1] < 80) row.push(x);
        }
        if (row.length === 0) continue;
        if (y < minY) topX = (row[0] + row[row.length - 1]) / 2;
        minX = Math.min(minX, row[0]);
        minY = Math.min(minY, y);
        maxY = Math.max(maxY, y);
      }
      return { minX, minY, maxY, topX };
    },
    { scene, args },
  );
}

test.describe("pointer looks in the browser", () => {
  // Hotspot at (100, 100), size 96: the path tip where each look puts it against the hotspot.
  const tips: [style: string, x: [number, number], y: [number, number]][] = [
    ["arrow", [99, 101], [99, 101]],
    ["arrow-dark", [99, 101], [99, 101]],
    // One path unit (4 px at this size) in.
    ["mac", [103, 105], [103, 105]],
    ["solar", [99, 103], [99, 103]],
    ["pointer", [99, 104], [99, 104]],
  ];
  for (const [style, [x0, x1], [y0, y1]] of tips)
    test(`${style}: the painted tip sits at its place against the hotspot`, async ({ page }) => {
      const box = await redBox(page, "probeCursor", style, false);
      expect(box.minX).toBeGreaterThanOrEqual(x0);
      expect(box.minX).toBeLessThanOrEqual(x1);
      expect(box.minY).toBeGreaterThanOrEqual(y0);
      expect(box.minY).toBeLessThanOrEqual(y1);
    });

  test("the hand's fingertip lies below and to the right of the hotspot", async ({ page }) => {
    const box = await redBox(page, "probeCursor", "hand", false);
    // Fingertip centre (10.5, 4.1), radius 1.9, hotspot (7.28, 0), 96 × 1.15 / 26 px per unit.
    const unit = (96 * 1.15) / 26;
    expect(box.topX).toBeCloseTo(100 + (10.5 - 7.28) * unit, -0.5);
    expect(box.minY).toBeCloseTo(100 + (4.1 - 1.9) * unit, -0.5);
  });

  for (const [style, factor] of [
    ["arrow", 0.88],
    ["mac", 0.88],
    ["solar", 0.88],
    ["pointer", 0.88],
    ["hand", 0.9],
  ] as const)
    test(`${style} pressed is ${factor} as tall`, async ({ page }) => {
      const height = (b: Box) => b.maxY - b.minY + 1;
      const ratio =
        height(await redBox(page, "probeCursor", style, true)) / height(await redBox(page, "probeCursor", style, false));
      expect(Math.abs(ratio - factor)).toBeLessThan(0.025);
    });
});

test("a ring thicker than its radius and a ripple of negative size draw without throwing", async ({ page }) => {
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: script });
  const error = await page.evaluate(() => {
    const ctx = document.createElement("canvas").getContext("2d")!;
    try {
      (window.scenes as unknown as Record<string, (c: CanvasRenderingContext2D) => void>).outOfRange(ctx);
      return "";
    } catch (e) {
      return String(e);
    }
  });
  expect(error).toBe("");
});

test("a long caption bar shows its newest characters", async ({ page }) => {
  const draw = async (ending: string) => {
    await page.setContent("<!doctype html><html><body></body></html>");
    await page.addScriptTag({ content: script });
    return page.evaluate((ending) => {
      const canvas = document.createElement("canvas");
      canvas.width = 160;
      canvas.height = 60;
      const ctx = canvas.getContext("2d")!;
      (window.scenes as unknown as Record<string, (c: CanvasRenderingContext2D, e: string) => void>).longBar(ctx, ending);
      const half = (x: number) => Array.from(ctx.getImageData(x, 0, 80, 60).data);
      return { left: half(0), right: half(80) };
    }, ending);
  };
  const [plain, wide] = [await draw("Xo"), await draw("oX")];
  // The two texts differ only in their last letters: those are what the box shows at its right end.
  expect(plain.left).toEqual(wide.left);
  expect(plain.right).not.toEqual(wide.right);
});

test.describe("golden frames", () => {
  test("the eight looks, normal and pressed, with and without paint", async ({ page }) => {
    expectGolden(await renderScene(page, script, "cursors", 512, 256), "cursors");
  });

  test("each pointer effect while moving and just after a click", async ({ page }) => {
    expectGolden(await renderScene(page, script, "effects", 512, 480), "cursor-effects");
  });

  test("caps in the three themes, the caption bar and the typewriter", async ({ page }) => {
    expectGolden(await renderScene(page, script, "keystrokes", 320, 320), "keystrokes");
  });
});
