import type { Page } from "@playwright/test";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";

export const goldenDir = join(import.meta.dirname, "goldens");
const failureDir = join(import.meta.dirname, "..", "..", "test-results", "render");

declare global {
  interface Window {
    scenes: Record<string, (ctx: CanvasRenderingContext2D, width: number, height: number) => void>;
  }
}

// Draws one scene of a bundled module (see support/bundle.ts, named "scenes") on a fresh canvas of
// a blank page and answers the canvas as PNG bytes.
export async function renderScene(page: Page, script: string, scene: string, width: number, height: number): Promise<Buffer> {
  await page.setContent("<!doctype html><html><body style='margin:0'></body></html>");
  await page.addScriptTag({ content: script });
  const dataUrl = await page.evaluate(
    ({ scene, width, height }) => {
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const ctx = canvas.getContext("2d");
      if (!ctx) throw new Error("no 2D context");
      window.scenes[scene](ctx, width, height);
      return canvas.toDataURL("image/png");
    },
    { scene, width, height },
  );
  return Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");
}

export interface Tolerance {
  /** pixelmatch's per-pixel colour threshold, 0 … 1. */
  threshold: number;
  /** Share of the pixels that may differ beyond it. */
  maxDiffShare: number;
}

const SMALL: Tolerance = { threshold: 0.1, maxDiffShare: 0.001 };

// Compares a picture with its golden. A missing golden is written only when PELKO_UPDATE_GOLDENS=1
// (and then looked at before it is committed); on a mismatch the picture and the difference image
// are written beside the test results and the error names them.
export function expectGolden(actual: Buffer, name: string, tolerance: Tolerance = SMALL, dir = goldenDir): void {
  const file = join(dir, `${name}.png`);
  if (!existsSync(file)) {
    if (process.env.PELKO_UPDATE_GOLDENS === "1") {
      writeFileSync(file, actual);
      return;
    }
    throw new Error(`no golden ${file}: render it with PELKO_UPDATE_GOLDENS=1 and look at it before committing`);
  }
  const want = PNG.sync.read(readFileSync(file));
  const got = PNG.sync.read(actual);
  if (want.width !== got.width || want.height !== got.height)
    throw new Error(`${name}: ${got.width}x${got.height} drawn, the golden is ${want.width}x${want.height}`);
  const diff = new PNG({ width: want.width, height: want.height });
  const differing = pixelmatch(want.data, got.data, diff.data, want.width, want.height, { threshold: tolerance.threshold });
  if (differing <= tolerance.maxDiffShare * want.width * want.height) return;
  mkdirSync(failureDir, { recursive: true });
  const actualFile = join(failureDir, `${name}.actual.png`);
  const diffFile = join(failureDir, `${name}.diff.png`);
  writeFileSync(actualFile, actual);
  writeFileSync(diffFile, PNG.sync.write(diff));
  throw new Error(`${name}: ${differing} pixels differ from the golden; see ${actualFile} and ${diffFile}`);
}
