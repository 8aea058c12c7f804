import { expect, test } from "@playwright/test";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { bundleModule } from "../support/bundle";
import { expectGolden, goldenDir, renderScene } from "./golden";

let script: string;

test.beforeAll(async () => {
  script = await bundleModule(join(import.meta.dirname, "scenes.ts"), "scenes");
});

test("the sample scene matches its golden", async ({ page }) => {
  expectGolden(await renderScene(page, script, "sample", 320, 180), "sample");
});

// The harness itself: a few stray pixels pass, a changed shape fails and leaves its difference image.
test("the comparison tolerates a few pixels, fails a changed picture and writes the difference", async ({ page }) => {
  const png = PNG.sync.read(await renderScene(page, script, "sample", 320, 180));
  const paint = (x0: number, y0: number, size: number) => {
    for (let y = y0; y < y0 + size; y++)
      for (let x = x0; x < x0 + size; x++) png.data.set([0, 255, 0, 255], (y * png.width + x) * 4);
    return PNG.sync.write(png);
  };
  expectGolden(paint(5, 5, 1), "sample");

  const changed = paint(100, 60, 20);
  const error = (() => {
    try {
      expectGolden(changed, "sample");
    } catch (e) {
      return String(e);
    }
    return "";
  })();
  expect(error).toMatch(/sample: \d+ pixels differ from the golden; see (\S+) and (\S+\.diff\.png)/);
  const diffFile = /and (\S+\.diff\.png)/.exec(error)![1];
  const diff = PNG.sync.read(readFileSync(diffFile));
  let red = 0;
  for (let i = 0; i < diff.data.length; i += 4) if (diff.data[i] > 200 && diff.data[i + 1] < 100) red++;
  // Every counted pixel is red in the difference image, and most of the 400 painted ones count.
  expect(red).toBe(Number(/(\d+) pixels differ/.exec(error)![1]));
  expect(red).toBeGreaterThanOrEqual(300);
  expect(existsSync(join(goldenDir, "sample.png"))).toBe(true);
});

test("a missing golden fails instead of being written", async () => {
  const dir = mkdtempSync(join(tmpdir(), "pelko-goldens-"));
  try {
    expect(() => expectGolden(Buffer.alloc(0), "absent", undefined, dir)).toThrow(/no golden .*absent\.png/);
    expect(existsSync(join(dir, "absent.png"))).toBe(false);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
