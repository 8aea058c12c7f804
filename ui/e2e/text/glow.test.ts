import { expect, test } from "@playwright/test";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";

type Helpers = typeof import("./entry");
declare global {
  interface Window {
    textHelpers: Helpers;
  }
}

let script: Promise<string> | null = null;

test.beforeEach(async ({ page }) => {
  script ??= bundleModule(join(import.meta.dirname, "entry.ts"), "textHelpers");
  await page.setContent("<!doctype html><body></body>");
  await page.addScriptTag({ content: await script });
});

interface Probe {
  /** The plain glyph's ink box. */
  box: { left: number; top: number; right: number; bottom: number };
  /** Summed alpha and red/green of the drawn pixels outside the plain glyph's box, by side. */
  outside: Record<"left" | "above" | "below", { alpha: number; red: number; green: number }>;
}

// Draws "H" plain and with the given strengths on transparent canvases and compares them.
async function probe(page: import("@playwright/test").Page, shadow: number, glow: number): Promise<Probe> {
  return page.evaluate(
    ([shadow, glow]) => {
      const draw = (s: number, g: number) => {
        const canvas = document.createElement("canvas");
        canvas.width = 240;
        canvas.height = 240;
        const ctx = canvas.getContext("2d")!;
        ctx.font = window.textHelpers.fontSpec(800, 100, "manrope");
        ctx.textBaseline = "middle";
        ctx.textAlign = "center";
        window.textHelpers.fillGlowText(ctx, "H", 120, 120, "#ffffff", 0, "#000000", s, 100, "#000000", g, "#ff2000");
        return ctx.getImageData(0, 0, 240, 240).data;
      };
      const plain = draw(0, 0);
      const box = { left: 240, top: 240, right: -1, bottom: -1 };
      for (let y = 0; y < 240; y++)
        for (let x = 0; x < 240; x++)
          if (plain[(y * 240 + x) * 4 + 3] > 0) {
            box.left = Math.min(box.left, x);
            box.right = Math.max(box.right, x);
            box.top = Math.min(box.top, y);
            box.bottom = Math.max(box.bottom, y);
          }
      const styled = draw(shadow, glow);
      const sum = (x0: number, x1: number, y0: number, y1: number) => {
        const out = { alpha: 0, red: 0, green: 0 };
        for (let y = Math.max(0, y0); y < Math.min(240, y1); y++)
          for (let x = Math.max(0, x0); x < Math.min(240, x1); x++) {
            const i = (y * 240 + x) * 4;
            out.alpha += styled[i + 3];
            out.red += styled[i] * styled[i + 3];
            out.green += styled[i + 1] * styled[i + 3];
          }
        return out;
      };
      return {
        box,
        outside: {
          left: sum(box.left - 12, box.left - 2, box.top, box.bottom + 1),
          above: sum(box.left, box.right + 1, box.top - 14, box.top - 2),
          below: sum(box.left, box.right + 1, box.bottom + 3, box.bottom + 15),
        },
      };
    },
    [shadow, glow] as const,
  );
}

test("glow tints the pixels beyond the glyph in the glow colour", async ({ page }) => {
  const plain = await probe(page, 0, 0);
  expect(plain.box.right - plain.box.left).toBeGreaterThan(30);
  expect(plain.outside.left.alpha).toBe(0);
  const glowing = await probe(page, 0, 1);
  expect(glowing.outside.left.alpha).toBeGreaterThan(1000);
  // Red glow: far more red than green in the halo.
  expect(glowing.outside.left.red).toBeGreaterThan(4 * glowing.outside.left.green);
});

test("the drop shadow falls below the glyph, not above it", async ({ page }) => {
  const shadowed = await probe(page, 1, 0);
  expect(shadowed.outside.below.alpha).toBeGreaterThan(1000);
  expect(shadowed.outside.below.alpha).toBeGreaterThan(2 * shadowed.outside.above.alpha);
  // A black shadow: no colour in it.
  expect(shadowed.outside.below.red).toBe(0);
});

test("a rounded rectangle of negative or missing size draws without throwing", async ({ page }) => {
  const result = await page.evaluate(() => {
    const ctx = document.createElement("canvas").getContext("2d")!;
    const sizes: [number, number, number][] = [
      [-40, 20, 8],
      [40, -20, 8],
      [40, 20, -8],
      [Number.NaN, 20, 8],
      [40, 20, Number.NaN],
    ];
    const failures: string[] = [];
    for (const [w, h, r] of sizes) {
      try {
        window.textHelpers.roundRectPath(ctx, 50, 50, w, h, r);
        ctx.fill();
      } catch (error) {
        failures.push(`${w}×${h} r ${r}: ${String(error)}`);
      }
    }
    // Chromium itself rejects a negative radius: the helper is what keeps the frame alive.
    let raw = "";
    try {
      ctx.arcTo(0, 0, 10, 0, -1);
    } catch (error) {
      raw = (error as DOMException).name;
    }
    return { failures, raw };
  });
  expect(result).toEqual({ failures: [], raw: "IndexSizeError" });
});
