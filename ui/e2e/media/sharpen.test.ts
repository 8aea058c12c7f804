import { expect, test, type Page } from "@playwright/test";
import { tmpdir } from "node:os";
import { openMediaPage } from "./page";
import { serveMedia, type MediaServer } from "./server";

let server: MediaServer;
test.beforeAll(async () => {
  server = await serveMedia(tmpdir());
});
test.afterAll(async () => {
  await server?.close();
});
test.beforeEach(async ({ page }) => openMediaPage(page, server));

const W = 48;
const H = 32;

// The test picture: a flat grey left third, a hard black/white edge, a soft colour ramp, and a red
// marker in the top-left corner and a blue one at the bottom right (orientation).
// `opaque`: drawn on a canvas without alpha, as the export's frames are.
async function sharpen(page: Page, amounts: number[], opaque = false) {
  return page.evaluate(
    ({ W, H, amounts, opaque }) => {
      const input = document.createElement("canvas");
      input.width = W;
      input.height = H;
      const ctx = input.getContext("2d", { willReadFrequently: true, alpha: !opaque })!;
      window.media.paintSharpenPicture(ctx, W, H);
      const pass = window.media.createSharpenPass(W, H)!;
      const read = (source: CanvasImageSource) => {
        const out = document.createElement("canvas");
        out.width = W;
        out.height = H;
        const c = out.getContext("2d", { willReadFrequently: true })!;
        c.drawImage(source, 0, 0);
        return Array.from(c.getImageData(0, 0, W, H).data);
      };
      const before = read(input);
      const after = amounts.map((a) => read(pass.apply(input, a)));
      pass.dispose();
      return { before, after };
    },
    { W, H, amounts, opaque },
  );
}

const px = (data: number[], x: number, y: number) => data.slice((y * W + x) * 4, (y * W + x) * 4 + 4);

test("amount 0 gives the frame back byte for byte", async ({ page }) => {
  const { before, after } = await sharpen(page, [0]);
  expect(after[0]).toEqual(before);
});

test("flat areas stay as they are at any amount, and every pixel stays in its neighbourhood's range", async ({ page }) => {
  const { before, after } = await sharpen(page, [0.35, 0.7, 1, 5]);
  const faults: string[] = [];
  after.forEach((out, k) => {
    for (let y = 0; y < H; y++) {
      for (let x = 0; x < W; x++) {
        const got = px(out, x, y);
        if (x >= 4 && x < 14 && got.join() !== px(before, x, y).join()) faults.push(`${k}: flat ${x},${y} ${got}`);
        if (got[3] !== 255) faults.push(`${k}: alpha ${x},${y}`);
        for (let c = 0; c < 3; c++) {
          const around = [-1, 0, 1].flatMap((dy) =>
            [-1, 0, 1].map((dx) => px(before, Math.min(W - 1, Math.max(0, x + dx)), Math.min(H - 1, Math.max(0, y + dy)))[c]),
          );
          if (got[c] < Math.min(...around) || got[c] > Math.max(...around)) faults.push(`${k}: range ${x},${y} ${c}`);
        }
      }
    }
  });
  expect(faults).toEqual([]);
});

test("an edge gets steeper with the amount, and the picture keeps its orientation", async ({ page }) => {
  const { before, after } = await sharpen(page, [0.35, 1]);
  // The soft ramp: its contrast to the neighbours grows (9 and 7 levels a column).
  const step = (data: number[]) => px(data, 40, 10)[0] - px(data, 39, 10)[0];
  const [subtle, full] = after;
  const changed = (data: number[]) => data.filter((v, i) => v !== before[i]).length;
  expect(changed(subtle)).toBeGreaterThan(0);
  expect(changed(full)).toBeGreaterThan(changed(subtle) - 1);
  expect(step(full)).toBeGreaterThanOrEqual(step(before));
  // Inside the ramp the result is the centre pushed from the 1-2-1 blur by amount × 2, within range.
  const expected = (x: number, y: number, amount: number) =>
    [0, 1, 2].map((c) => {
      const at = (dx: number, dy: number) => px(before, x + dx, y + dy)[c] / 255;
      const blur =
        (4 * at(0, 0) + 2 * (at(0, -1) + at(0, 1) + at(-1, 0) + at(1, 0)) + (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1))) / 16;
      const around = [-1, 0, 1].flatMap((dy) => [-1, 0, 1].map((dx) => at(dx, dy)));
      return Math.round(
        255 * Math.min(Math.max(...around), Math.max(Math.min(...around), at(0, 0) + (at(0, 0) - blur) * amount * 2)),
      );
    });
  for (const x of [36, 41, 45]) {
    px(full, x, 10)
      .slice(0, 3)
      .forEach((v, c) => expect(Math.abs(v - expected(x, 10, 1)[c])).toBeLessThanOrEqual(1));
  }
  // The hard edge: the grey beside black stays within its range but is pulled away from black.
  expect(px(full, 16, 10)).toEqual([0, 0, 0, 255]);
  expect(px(full, 15, 10)[0]).toBeGreaterThanOrEqual(px(before, 15, 10)[0]);
  for (const out of after) {
    expect(px(out, 0, 0)).toEqual([255, 0, 0, 255]);
    expect(px(out, W - 1, H - 1)).toEqual([0, 0, 255, 255]);
  }
});

test("a frame on a canvas without alpha sharpens to the same bytes as on one with alpha", async ({ page }) => {
  const amounts = [0, 0.35, 1];
  const withAlpha = await sharpen(page, amounts);
  const opaque = await sharpen(page, amounts, true);
  expect(opaque.before).toEqual(withAlpha.before);
  expect(opaque.after).toEqual(withAlpha.after);
  // A translucent frame is still read unpremultiplied: its colour, not its colour over black.
  const translucent = await page.evaluate(() => {
    const input = Object.assign(document.createElement("canvas"), { width: 8, height: 8 });
    const ctx = input.getContext("2d")!;
    ctx.fillStyle = "rgba(200, 100, 50, 0.5)";
    ctx.fillRect(0, 0, 8, 8);
    const pass = window.media.createSharpenPass(8, 8)!;
    const out = Object.assign(document.createElement("canvas"), { width: 8, height: 8 }).getContext("2d")!;
    out.drawImage(pass.apply(input, 1), 0, 0);
    pass.dispose();
    return Array.from(out.getImageData(4, 4, 1, 1).data);
  });
  [200, 100, 50, 255].forEach((v, c) => expect(Math.abs(translucent[c] - v)).toBeLessThanOrEqual(2));
});

test("no WebGL2: no pass, with the reason logged", async ({ page }) => {
  const logs: string[] = [];
  page.on("console", (m) => logs.push(m.text()));
  const made = await page.evaluate(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, ...rest: unknown[]) {
      return kind === "webgl2" ? null : original.call(this, kind as "2d", ...(rest as []));
    } as typeof original;
    const pass = window.media.createSharpenPass(8, 8);
    HTMLCanvasElement.prototype.getContext = original;
    return pass !== null;
  });
  expect(made).toBe(false);
  expect(logs).toContain("[export] sharpen pass unavailable: WebGL2 unavailable");
});

// The workers' kernel against the shader, on the test picture with a noisy band across it (every
// gate value, the edges' clamp) and on its mirror (B, G, R bytes, as a frame of that format holds).
test("the kernel on bytes gives the shader's pixels within a level, in either byte order, and in a worker's canvas", async ({
  page,
}) => {
  const r = await page.evaluate(
    async ({ W, H }) => {
      const input = new OffscreenCanvas(W, H).getContext("2d", { alpha: false, willReadFrequently: true })!;
      window.media.paintSharpenPicture(input, W, H);
      // Noise of a few levels over two rows and a column: contrast from 0 to well past the gate's end.
      const noisy = input.getImageData(0, 0, W, H);
      for (let i = 0; i < noisy.data.length; i += 4) {
        const p = i / 4;
        const [x, y] = [p % W, Math.floor(p / W)];
        if (y !== 7 && y !== 8 && x !== 40) continue;
        for (let c = 0; c < 3; c++)
          noisy.data[i + c] = Math.max(0, Math.min(255, noisy.data[i + c] + (((p * 7 + c * 13) % 9) - 4)));
      }
      input.putImageData(noisy, 0, 0);
      const source = input.getImageData(0, 0, W, H).data;
      const pass = window.media.createSharpenPass(W, H)!;
      const reader = new OffscreenCanvas(W, H).getContext("2d", { willReadFrequently: true })!;
      const out: Record<string, { maxDiff: number; pixels: number; changed: number }> = {};
      for (const amount of [0, 0.35, 0.7, 1]) {
        reader.drawImage(pass.apply(input.canvas, amount), 0, 0);
        const shader = reader.getImageData(0, 0, W, H).data;
        const kernel = new window.media.SharpenKernel(W, H);
        kernel.src.set(source);
        kernel.apply(amount);
        const rgba = kernel.dst.slice();
        for (let i = 0; i < source.length; i += 4) [kernel.src[i], kernel.src[i + 2]] = [source[i + 2], source[i]];
        kernel.apply(amount, true);
        const fromBgr = kernel.dst.slice();
        // The worker's way: its own canvas read back through a frame, sharpened and put back.
        const canvas = new OffscreenCanvas(W, H).getContext("2d", { alpha: false, willReadFrequently: true })!;
        canvas.drawImage(input.canvas, 0, 0);
        await new window.media.PixelSharpener(W, H).apply(canvas, amount);
        const inCanvas = canvas.getImageData(0, 0, W, H).data;
        for (const [way, got] of [
          ["rgba", rgba],
          ["bgr", fromBgr],
          ["canvas", inCanvas],
        ] as const) {
          let maxDiff = 0;
          let pixels = 0;
          let changed = 0;
          for (let i = 0; i < got.length; i++) {
            const d = Math.abs(got[i] - shader[i]);
            if (d > 0) pixels++;
            if (got[i] !== source[i]) changed++;
            maxDiff = Math.max(maxDiff, d);
          }
          out[`${way} ${amount}`] = { maxDiff, pixels, changed };
        }
      }
      pass.dispose();
      return out;
    },
    { W, H },
  );
  for (const [way, d] of Object.entries(r)) {
    expect(d.maxDiff, way).toBeLessThanOrEqual(1);
    // A level off now and then where a sum lands on a half; never a picture of its own.
    expect(d.pixels, way).toBeLessThan(W * H * 0.02);
    if (way.endsWith(" 0")) expect(d, way).toEqual({ maxDiff: 0, pixels: 0, changed: 0 });
    else expect(d.changed, way).toBeGreaterThan(W * H * 0.1);
  }
});
