import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { expectGolden } from "./golden";
import type * as LensScenes from "./lensScenes";

declare global {
  interface Window {
    lensScenes: typeof LensScenes;
  }
}

let script: string;
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(import.meta.dirname, "..", "..", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "lensScenes.ts"), "lensScenes");
});

async function open(page: Page): Promise<void> {
  await page.setContent("<!doctype html><html><body style='margin:0'></body></html>");
  await page.addScriptTag({ content: script });
  await page.evaluate((fonts) => window.lensScenes.prepare(fonts), { 600: fontUrl(600), 700: fontUrl(700), 800: fontUrl(800) });
}

const SHEETS = [
  "reveal",
  "loupe",
  "focus",
  "focusFollow",
  "inset",
  "isolate",
  "isolateSoft",
  "colorpop",
  "colorpopOutlined",
  "hover",
  "wiggle",
  "popup",
  "popupPlain",
  "flip",
  "elastic",
  "jolt",
  "blurin",
  "dimmer",
  "revealPixelate",
  "revealBlur",
  "revealSolid",
  "revealDim",
  "revealReverse",
];
const PHASES = ["entrance", "hold", "exit"];

for (const name of SHEETS)
  test(`${name}: its variants at entrance, hold and exit match their goldens`, async ({ page }) => {
    await open(page);
    for (const phase of PHASES) {
      const dataUrl = await page.evaluate(
        ({ name, phase }) => {
          const canvas = document.createElement("canvas");
          [canvas.width, canvas.height] = [640, 360];
          window.lensScenes.sheetScene(canvas.getContext("2d")!, 640, 360, name, phase);
          return canvas.toDataURL("image/png");
        },
        { name, phase },
      );
      expectGolden(Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64"), `lens-${name}-${phase}`);
    }
  });

test("focus keeps the region sharp on a card off the canvas origin and blurs 10 px outside it", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const frame = (withFocus: boolean) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      const R = window.lensScenes.focusProbe(ctx, withFocus);
      return { ctx, R };
    };
    const [plain, focused] = [frame(false), frame(true)];
    const R = focused.R;
    // Largest channel difference from the plain frame over a 9 × 9 patch, and the patch's contrast.
    const patch = (x: number, y: number) => {
      const [a, b] = [plain, focused].map((f) => f.ctx.getImageData(Math.round(x) - 4, Math.round(y) - 4, 9, 9).data);
      let [diff, lo, hi] = [0, 255, 0];
      for (let i = 0; i < a.length; i += 4) {
        diff = Math.max(diff, Math.abs(a[i] - b[i]));
        lo = Math.min(lo, b[i]);
        hi = Math.max(hi, b[i]);
      }
      return { diff, contrast: hi - lo };
    };
    const [cx, cy] = [R.x + R.w / 2, R.y + R.h / 2];
    return {
      centre: patch(cx, cy),
      left: patch(R.x - 10, cy),
      right: patch(R.x + R.w + 10, cy),
      above: patch(cx, R.y - 10),
      below: patch(cx, R.y + R.h + 10),
    };
  });
  expect(got.centre.diff).toBeLessThanOrEqual(2);
  expect(got.centre.contrast).toBeGreaterThan(200);
  for (const side of [got.left, got.right, got.above, got.below]) {
    expect(side.diff).toBeGreaterThan(60);
    expect(side.contrast).toBeLessThan(120);
  }
});

// A still window cuts its hole with a blurred shape kept between frames: the hole must be the one
// the filter cuts, drawn cold or after windows of other places and softnesses.
test("a focus window's kept hole matches the filtered cut, cold or after other windows", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const S = window.lensScenes;
    const [a, b] = [
      { x: 0.4, y: 0.4, w: 0.2, h: 0.2 },
      { x: 0.23, y: 0.31, w: 0.27, h: 0.15 },
    ];
    // Each kept hole beside the filter's own cut, in an order where a key naming too little
    // would hand one window's mask to the next.
    const runs: [typeof a, number][] = [
      [a, 0.5],
      [b, 0.5],
      [a, 0.1],
      [a, 0.5],
    ];
    let worst = 0;
    const kept = runs.map(([r, softness]) => {
      const [cut, got] = [S.focusPixels(r, softness, false), S.focusPixels(r, softness, true)];
      for (let i = 0; i < cut.length; i++) worst = Math.max(worst, Math.abs(got[i] - cut[i]));
      return got;
    });
    let [changed, moved] = [0, 0];
    for (let i = 0; i < kept[0].length; i++) {
      if (kept[0][i] !== kept[3][i]) changed++;
      if (Math.abs(kept[0][i] - kept[1][i]) > 16) moved++;
    }
    return { worst, changed, moved };
  });
  expect(got.changed).toBe(0);
  // Blurred once into its own canvas, then cut: a level or two of rounding.
  expect(got.worst).toBeLessThanOrEqual(2);
  // The two windows differ visibly, so the comparison sees a hole in the wrong place.
  expect(got.moved).toBeGreaterThan(5000);
});

test("colour pop under a push keeps colour only on the region, with one edge", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [640, 360];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    const R = window.lensScenes.colorPopProbe(ctx);
    const sat = (x: number, y: number) => {
      const [r, g, b] = ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data;
      return Math.max(r, g, b) - Math.min(r, g, b);
    };
    const cy = R.y + R.h / 2;
    // Across the region's row, from well left of it (over the green, then white) to well right of it.
    const row: number[] = [];
    for (let x = Math.floor(R.x - 40); x <= Math.ceil(R.x + R.w + 40); x++) row.push(sat(x, cy));
    const coloured = row.map((s) => s > 60);
    const edges = coloured.map((c, i) => (i > 0 && c !== coloured[i - 1] ? i : -1)).filter((i) => i >= 0);
    return { R, start: Math.floor(R.x - 40), centre: sat(R.x + R.w / 2, cy), edges, url: canvas.toDataURL("image/png") };
  });
  expect(got.centre).toBeGreaterThan(150);
  // The green keeps its colour from the region's left edge to its right, and is grey on both sides.
  expect(got.edges).toHaveLength(2);
  expect(Math.abs(got.start + got.edges[0] - got.R.x)).toBeLessThanOrEqual(2);
  expect(Math.abs(got.start + got.edges[1] - (got.R.x + got.R.w))).toBeLessThanOrEqual(2);
  expectGolden(Buffer.from(got.url.slice(got.url.indexOf(",") + 1), "base64"), "lens-colorpop-push");
});

test("dimming round a region: the plain fill away from the cut-out matches the stretched quarter mask", async ({ page }) => {
  await open(page);
  const worst = await page.evaluate(() => {
    const make = () => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      return canvas.getContext("2d", { willReadFrequently: true })!;
    };
    const cases: [{ x: number; y: number; w: number; h: number }, number][] = [
      [{ x: 200.4, y: 120.7, w: 120.3, h: 80.2 }, 0.5],
      [{ x: 62, y: 42, w: 300, h: 200 }, 1],
      [{ x: 500, y: 250, w: 200, h: 200 }, 0],
    ];
    return cases.map(([rect, softness]) => {
      const [plain, banded] = [make(), make()];
      window.lensScenes.dimBandProbe(plain, banded, rect, softness);
      const [a, b] = [plain, banded].map((c) => c.getImageData(0, 0, 640, 360).data);
      let most = 0;
      for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
      return most;
    });
  });
  for (const most of worst) expect(most).toBeLessThanOrEqual(1);
});

test("a region shown bigger than its source is filtered at the source's size, as if filtered after scaling", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => window.lensScenes.filteredCopyProbe());
  // Only where the smooth scaling overshoots an edge does the order of the two show, by a few levels.
  expect(got.most).toBeLessThanOrEqual(8);
  expect(got.over2).toBeLessThan(1000);
});

test("a dimmer's hatch copied from its work canvas matches the stroked one, after other regions' too", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => window.lensScenes.hatchProbe());
  expect(got.most).toBeLessThanOrEqual(1);
  // The last region lies a third of a pixel right of the first: a hatch kept for the wrong place shows.
  expect(got.moved).toBeGreaterThan(100);
});

test("dimming round a region keeps its soft mask only while the region stays put", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => window.lensScenes.dimKeptProbe());
  expect(got.most).toBe(0);
  // The last region lies a third of a quarter-canvas pixel right of the first.
  expect(got.moved).toBeGreaterThan(100);
});

test("a hover's sheen in two two-stop strips matches the one three-stop gradient", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => window.lensScenes.sheenProbe());
  // Where the strips meet, each covers part of a pixel: a level of rounding.
  for (const most of got) expect(most).toBeLessThanOrEqual(1);
});
