import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { expectGolden } from "./golden";
import type * as WebcamScenes from "./webcamScenes";

declare global {
  interface Window {
    webcam: typeof WebcamScenes;
  }
}

let script: string;
const manrope800 = `data:font/woff2;base64,${readFileSync(
  join(import.meta.dirname, "..", "..", "node_modules", "@fontsource", "manrope", "files", "manrope-latin-800-normal.woff2"),
).toString("base64")}`;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "webcamScenes.ts"), "webcam");
});

async function open(page: Page): Promise<void> {
  await page.setContent("<!doctype html><html><body style='margin:0'></body></html>");
  await page.addScriptTag({ content: script });
  await page.evaluate((font) => window.webcam.prepare(font), manrope800);
}

async function scene(page: Page, name: string, width: number, height: number): Promise<Buffer> {
  const dataUrl = await page.evaluate(
    ({ name, width, height }) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [width, height];
      window.webcam.scenes[name](canvas.getContext("2d")!, width, height);
      return canvas.toDataURL("image/png");
    },
    { name, width, height },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

const GOLDENS: [scene: string, golden: string, width: number, height: number][] = [
  ["looks", "webcam-looks", 1280, 720],
  ["morph", "webcam-morph", 960, 240],
  ["tags", "webcam-tags", 960, 320],
  ["borders", "webcam-borders", 960, 240],
  ["popout", "popout-lift", 960, 540],
];

for (const [name, golden, width, height] of GOLDENS)
  test(`the ${name} scene matches its golden`, async ({ page }) => {
    await open(page);
    expectGolden(await scene(page, name, width, height), golden);
  });

test.describe("webcam pixels", () => {
  test("a mirrored feed shows its right half on the left", async ({ page }) => {
    await open(page);
    const [mirrored, plain] = await page.evaluate(() => [window.webcam.probeMirror(true), window.webcam.probeMirror(false)]);
    expect(mirrored.left.slice(0, 3)).toEqual([0, 0, 255]);
    expect(mirrored.right.slice(0, 3)).toEqual([255, 0, 0]);
    expect(plain.left.slice(0, 3)).toEqual([255, 0, 0]);
    expect(plain.right.slice(0, 3)).toEqual([0, 0, 255]);
  });

  test("a circle bubble's corners show the card beneath", async ({ page }) => {
    await open(page);
    const got = await page.evaluate(() => window.webcam.probeCircleCorners());
    // The bubble's soft shadow may tint it a shade; nothing of the feed shows there.
    expect(got.corner[1]).toBeGreaterThan(240);
    expect(Math.max(got.corner[0], got.corner[2])).toBeLessThan(10);
    expect(got.centre.slice(0, 3)).toEqual([255, 255, 255]);
  });

  test("the screen behind is darkened and blurred only inside the card's rounded outline", async ({ page }) => {
    await open(page);
    const got = await page.evaluate(() => window.webcam.probeScreenBehind());
    for (const outside of [got.outsideCorner, got.outsideLeft, got.outsideBelow]) expect(outside).toEqual([255, 0, 255, 255]);
    // 90 % darker, the white card's blur reads the card's own pixels at its edge.
    for (const c of got.inside.slice(0, 3)) expect(c).toBeLessThan(30);
  });
});

test.describe("pop-out pixels", () => {
  test("two pop-outs aimed at the centre both show their outlines", async ({ page }) => {
    await open(page);
    const got = await page.evaluate(() => window.webcam.probeTwoPopOuts());
    expect(got.red[0]).toBeGreaterThan(230);
    expect(got.red[1]).toBeLessThan(40);
    expect(got.blue[2]).toBeGreaterThan(230);
    expect(got.blue[0]).toBeLessThan(40);
    // Inside the big card its copy of the picture, neither dimmed nor blurred.
    expect(got.redInside.slice(0, 3)).toEqual([200, 200, 200]);
  });

  test("a pop-out's content stays sharp during a zoom while the card behind is blurred", async ({ page }) => {
    await open(page);
    const got = await page.evaluate(() => window.webcam.probeSharpPopOut());
    expect(got.cardMid).toBeLessThan(0.2);
    expect(got.behindMid).toBeGreaterThan(0.5);
  });

  test("what the crop cut away from the frame is neither blurred nor lifted into view", async ({ page }) => {
    await open(page);
    // Read unclipped, the red around the picture would cover some 68 000 pixels of this frame.
    expect(await page.evaluate(() => window.webcam.probeCroppedAway())).toBeLessThan(600);
  });
});
