import { expect, test, type Page } from "@playwright/test";
import { join } from "node:path";
import { bundleModule } from "../support/bundle";
import { expectGolden } from "./golden";
import type * as Camera3DScenes from "./camera3dScenes";

declare global {
  interface Window {
    camera3d: typeof Camera3DScenes;
  }
}

let script: string;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "camera3dScenes.ts"), "camera3d");
});

async function open(page: Page): Promise<void> {
  await page.setContent("<!doctype html><html><body style='margin:0'></body></html>");
  await page.addScriptTag({ content: script });
}

async function scene(page: Page, name: string, width: number, height: number): Promise<Buffer> {
  const dataUrl = await page.evaluate(
    ({ name, width, height }) => {
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [width, height];
      window.camera3d.scenes[name](canvas.getContext("2d")!, width, height);
      return canvas.toDataURL("image/png");
    },
    { name, width, height },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

test("six 3D moves at their middle match their golden", async ({ page }) => {
  await open(page);
  expectGolden(await scene(page, "poses", 1200, 450), "camera3d-poses");
});

test.describe("3D plane pixels", () => {
  // A seam is a line of pixels lighter or darker than both its neighbours; the darkening steps
  // from tile to tile are gradual and never form one.
  const seams = (line: number[][]) => {
    const found: number[] = [];
    for (let i = 1; i < line.length - 1; i++) {
      const [a, b, c] = [line[i - 1][1], line[i][1], line[i + 1][1]];
      if ((b - a > 3 && b - c > 3) || (a - b > 3 && c - b > 3)) found.push(i);
    }
    return found;
  };
  const magenta = (line: number[][]) => line.filter(([r, g, b]) => r > 200 && b > 200 && g < 60).length;

  for (const [name, pose] of [
    ["turned (36 columns)", { ry: 32 }],
    ["tilted (36 rows)", { rx: -30 }],
    ["tilted and turned (18 × 18)", { rx: 24, ry: -28 }],
    ["rolled (18 × 18)", { rz: 14, rx: 20 }],
  ] as const)
    test(`a lit plane ${name} shows no seam between its tiles`, async ({ page }) => {
      await open(page);
      const { across, down } = await page.evaluate((p) => window.camera3d.probeLitPlane(p, 1), pose);
      expect(across.length).toBeGreaterThan(100);
      expect(down.length).toBeGreaterThan(50);
      expect(magenta(across) + magenta(down)).toBe(0);
      expect(seams(across)).toEqual([]);
      expect(seams(down)).toEqual([]);
      // And the far side is darker than the near one.
      const ends = [across[0][1], across.at(-1)![1], down[0][1], down.at(-1)![1]];
      expect(Math.max(...ends) - Math.min(...ends)).toBeGreaterThan(10);
    });

  test("a plane under a camera shake covers the magenta canvas and moves with the shake", async ({ page }) => {
    await open(page);
    const still = await page.evaluate(() => window.camera3d.probeShake(0, 0, 1));
    const shaken = await page.evaluate(() => window.camera3d.probeShake(24, -16, 1.05));
    expect(still.magenta).toBe(0);
    expect(shaken.magenta).toBe(0);
    expect(shaken.mark.x - still.mark.x).toBeCloseTo(24, 0);
    expect(shaken.mark.y - still.mark.y).toBeCloseTo(-16, 0);
  });
});

test("a plane's shadow is the same after a wider plane's shadow grew its work canvas", async ({ page }) => {
  await open(page);
  expect(await page.evaluate(() => window.camera3d.shadowAfterWiderOne())).toBe(0);
});

test.describe("reference painters", () => {
  for (const what of ["picture", "webcam"] as const)
    test(`the ${what} is the same at the same time and moves from frame to frame`, async ({ page }) => {
      await open(page);
      const got = await page.evaluate((what) => {
        const { paintedHash, paintedDifference } = window.camera3d;
        return {
          again: [paintedHash(what, 13), paintedHash(what, 13), paintedHash(what, 35.5)],
          nextFrame: paintedDifference(what, 13, 13 + 1 / 30),
          later: paintedDifference(what, 13, 35.5),
        };
      }, what);
      expect(got.again[0]).toBe(got.again[1]);
      expect(got.again[2]).not.toBe(got.again[0]);
      // One frame apart a little of the picture has moved; far apart much of it.
      expect(got.nextFrame).toBeGreaterThan(500);
      expect(got.later).toBeGreaterThan(got.nextFrame);
    });

  test("the reference frames at the golden times look as intended", async ({ page }) => {
    await open(page);
    for (const t of [1, 6, 13, 26, 35, 46, 53]) {
      const png = await page.evaluate((t) => {
        const c = document.createElement("canvas");
        [c.width, c.height] = [960, 360];
        window.camera3d.referenceSheet(c.getContext("2d")!, 960, 360, t);
        return c.toDataURL("image/png");
      }, t);
      expectGolden(Buffer.from(png.slice(png.indexOf(",") + 1), "base64"), `reference-painters-${t}s`);
    }
  });
});
