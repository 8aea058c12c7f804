import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { expectGolden } from "./golden";
import type * as EffectScenes from "./effectScenes";

declare global {
  interface Window {
    effectScenes: typeof EffectScenes;
  }
}

let script: string;
const fontUrl = (weight: number) =>
  `data:font/woff2;base64,${readFileSync(join(import.meta.dirname, "..", "..", "node_modules", "@fontsource", "manrope", "files", `manrope-latin-${weight}-normal.woff2`)).toString("base64")}`;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "effectScenes.ts"), "effectScenes");
});

async function open(page: Page): Promise<void> {
  await page.setContent("<!doctype html><html><body style='margin:0'></body></html>");
  await page.addScriptTag({ content: script });
  await page.evaluate((fonts) => window.effectScenes.prepare(fonts), { 600: fontUrl(600), 700: fontUrl(700), 800: fontUrl(800) });
}

const KINDS = [
  "callout",
  "tooltip",
  "arrow",
  "trace",
  "shine",
  "underline",
  "selection",
  "check",
  "badge",
  "flash",
  "counter",
  "keys",
];
const PHASES = ["entrance", "hold", "exit"];

for (const kind of KINDS)
  test(`${kind}: its variants at entrance, hold and exit match their goldens`, async ({ page }) => {
    await open(page);
    for (const phase of PHASES) {
      const dataUrl = await page.evaluate(
        ({ kind, phase }) => {
          const canvas = document.createElement("canvas");
          [canvas.width, canvas.height] = [640, 360];
          window.effectScenes.sheetScene(canvas.getContext("2d")!, 640, 360, kind, phase);
          return canvas.toDataURL("image/png");
        },
        { kind, phase },
      );
      expectGolden(Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64"), `effect-${kind}-${phase}`);
    }
  });

test("labels dragged off the card are cut at its edge", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const { drawFrame, sheets, phaseTime } = window.effectScenes;
    const frame = (effects: typeof sheets.offcard) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 360];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      drawFrame(ctx, 640, 360, effects, phaseTime("offcard", "hold"));
      return { ctx, url: canvas.toDataURL("image/png") };
    };
    const [plain, labelled] = [frame([]), frame(sheets.offcard)];
    // Right of the card (which ends at x 588) and above it (which starts at y 40).
    const strip = (c: CanvasRenderingContext2D, x: number, y: number, w: number, h: number) =>
      Array.from(c.getImageData(x, y, w, h).data);
    return {
      rightSame: JSON.stringify(strip(plain.ctx, 590, 0, 50, 360)) === JSON.stringify(strip(labelled.ctx, 590, 0, 50, 360)),
      topSame: JSON.stringify(strip(plain.ctx, 0, 0, 640, 38)) === JSON.stringify(strip(labelled.ctx, 0, 0, 640, 38)),
      insideChanged:
        JSON.stringify(strip(plain.ctx, 480, 100, 100, 160)) !== JSON.stringify(strip(labelled.ctx, 480, 100, 100, 160)),
      url: labelled.url,
    };
  });
  expect(got).toMatchObject({ rightSame: true, topSame: true, insideChanged: true });
  expectGolden(Buffer.from(got.url.slice(got.url.indexOf(",") + 1), "base64"), "effect-offcard");
});

test("dimming round a region cuts the region itself out, with the card off the canvas origin", async ({ page }) => {
  await open(page);
  const px = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    [canvas.width, canvas.height] = [640, 360];
    const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
    window.effectScenes.dimScene(ctx, { x: 200, y: 120, w: 120, h: 80 });
    const at = (x: number, y: number) => ctx.getImageData(x, y, 1, 1).data[0];
    return {
      insideTopLeft: at(210, 130),
      insideBottomRight: at(310, 190),
      leftOfIt: at(190, 160),
      rightOfIt: at(330, 160),
      belowIt: at(260, 212),
      farOnCard: at(500, 300),
      offCard: at(20, 20),
    };
  });
  expect(px.insideTopLeft).toBeGreaterThan(250);
  expect(px.insideBottomRight).toBeGreaterThan(250);
  for (const v of [px.leftOfIt, px.rightOfIt, px.belowIt, px.farOnCard]) expect(v).toBeLessThan(120);
  // Outside the card nothing is dimmed.
  expect(px.offCard).toBe(128);
});

test("a frosted plate under a transform frosts what lies under it on the canvas", async ({ page }) => {
  await open(page);
  const got = await page.evaluate(() => {
    const read = (dark: boolean) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [640, 200];
      const ctx = canvas.getContext("2d", { willReadFrequently: true })!;
      window.effectScenes.frostScene(ctx, dark);
      // The user rectangle (350, 60, 100 × 50) lands at (120, 92, 120 × 60) on the canvas.
      const row = ctx.getImageData(160, 130, 40, 1).data.filter((_, i) => i % 4 === 0);
      return {
        centre: Array.from(ctx.getImageData(180, 130, 1, 1).data),
        stripes: Math.max(...row) - Math.min(...row),
        outside: Array.from(ctx.getImageData(100, 30, 4, 1).data),
      };
    };
    return { light: read(false), dark: read(true) };
  });
  for (const { centre, stripes, outside } of [got.light, got.dark]) {
    // The stripes under the plate are blurred together; blue from elsewhere does not show.
    expect(stripes).toBeLessThan(30);
    expect(centre[0]).toBeGreaterThan(centre[2] + 30);
    expect(outside).toEqual([255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255]);
  }
  // Light plates whiten, dark ones darken.
  expect(got.light.centre[1]).toBeGreaterThan(120);
  expect(got.dark.centre[0]).toBeLessThan(150);
});

test("a soft shadow drawn in slices matches the rectangle blurred by the canvas", async ({ page }) => {
  await open(page);
  const [sliced, wide, small] = await page.evaluate(() => window.effectScenes.shadowProbe());
  // The picture's padding cuts the blur's faintest tail, a level or two at most.
  expect(sliced).toBeLessThanOrEqual(3);
  expect(wide).toBeLessThanOrEqual(3);
  // Too small for slices: a picture 16-pixel rounded and scaled, off by a little more.
  expect(small).toBeLessThanOrEqual(8);
});
