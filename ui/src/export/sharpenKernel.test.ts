import { execFileSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { SharpenKernel } from "./sharpen";

const script = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "scripts", "sharpen-kernel.mjs");

// The shader's maths in floating point, channel by channel, edges clamped as its texture is.
function shaderPixels(src: Uint8Array, width: number, height: number, amount: number): Uint8Array {
  const out = new Uint8Array(src.length);
  const at = (x: number, y: number, c: number) =>
    src[(Math.min(height - 1, Math.max(0, y)) * width + Math.min(width - 1, Math.max(0, x))) * 4 + c] / 255;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const d: number[] = [];
      const range: [number, number][] = [];
      for (let c = 0; c < 3; c++) {
        const n = (dx: number, dy: number) => at(x + dx, y + dy, c);
        const blur =
          (4 * n(0, 0) + 2 * (n(0, -1) + n(0, 1) + n(-1, 0) + n(1, 0)) + n(-1, -1) + n(1, -1) + n(-1, 1) + n(1, 1)) / 16;
        d.push(n(0, 0) - blur);
        const around = [-1, 0, 1].flatMap((dy) => [-1, 0, 1].map((dx) => n(dx, dy)));
        range.push([Math.min(...around), Math.max(...around)]);
      }
      const t = Math.min(1, Math.max(...d.map(Math.abs)) / 0.006);
      const gate = t * t * (3 - 2 * t);
      for (let c = 0; c < 3; c++) {
        const v = at(x, y, c) + d[c] * Math.min(1, Math.max(0, amount)) * 2 * gate;
        out[(y * width + x) * 4 + c] = Math.round(255 * Math.min(range[c][1], Math.max(range[c][0], v)));
      }
      out[(y * width + x) * 4 + 3] = 255;
    }
  }
  return out;
}

// Flat blocks, hard edges and a few levels of noise: every gate value and both clamps.
function picture(width: number, height: number): Uint8Array {
  const bytes = new Uint8Array(width * height * 4);
  let seed = 7;
  for (let i = 0; i < bytes.length; i++) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    const p = i >> 2;
    const [x, y] = [p % width, Math.floor(p / width)];
    const base = ((x >> 2) + (y >> 1)) % 3 === 0 ? 220 : 40 + (i & 3) * 30;
    bytes[i] = (i & 3) === 3 ? 255 : Math.max(0, Math.min(255, base + (x % 5 === 0 ? (seed >>> 28) - 8 : 0)));
  }
  return bytes;
}

describe("the sharpen kernel", () => {
  it("is what sharpenKernel.c compiles to", () => {
    expect(() => execFileSync(process.execPath, [script, "--check"], { stdio: "pipe" })).not.toThrow();
  });

  // Widths of 1, 3 and 5 pixels end inside the kernel's 16-byte blocks; one row has no neighbours.
  it.each([
    [1, 1],
    [3, 2],
    [5, 7],
    [16, 9],
    [37, 11],
  ])("gives the shader's pixels within a level at %ix%i, in either byte order", (width, height) => {
    const src = picture(width, height);
    const kernel = new SharpenKernel(width, height);
    for (const amount of [0, 0.35, 1, 3]) {
      const expected = shaderPixels(src, width, height, amount);
      kernel.src.set(src);
      kernel.apply(amount);
      const faults: string[] = [];
      kernel.dst.forEach((v, i) => {
        if (Math.abs(v - expected[i]) > 1 || (amount === 0 && v !== (i % 4 === 3 ? 255 : src[i])))
          faults.push(`${amount} byte ${i}: ${v} for ${expected[i]}`);
      });
      // The same picture stored B, G, R comes out the same, as RGBA; the input is left as it was.
      const bgr = src.slice();
      for (let i = 0; i < bgr.length; i += 4) [bgr[i], bgr[i + 2]] = [src[i + 2], src[i]];
      const rgba = kernel.dst.slice();
      kernel.src.set(bgr);
      kernel.apply(amount, true);
      if (kernel.dst.some((v, i) => v !== rgba[i])) faults.push(`${amount}: B, G, R differs`);
      if (kernel.src.some((v, i) => v !== bgr[i])) faults.push(`${amount}: input changed`);
      expect(faults).toEqual([]);
    }
  });

  it("refuses sizes its rows cannot hold, saying which", () => {
    expect(() => new SharpenKernel(8193, 2)).toThrow("sharpen kernel: no frames of 8193x2");
    expect(() => new SharpenKernel(0, 2)).toThrow("no frames of 0x2");
  });
});
