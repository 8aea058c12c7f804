import { describe, expect, it } from "vitest";
import { hash01 } from "./hash";

describe("hash01", () => {
  it("stays in [0, 1) where the sine is negative", () => {
    // sin(78.233 + 12.9898 x) < 0 for these seeds: a plain remainder would go negative.
    const negative = [-6, -1, 0, 1, 2, 7, 1e6].filter((x) => Math.sin(x * 12.9898 + 78.233) < 0);
    expect(negative.length).toBeGreaterThan(1);
    for (let x = -500; x <= 500; x += 0.37) {
      const v = hash01(x);
      expect(v).toBeGreaterThanOrEqual(0);
      expect(v).toBeLessThan(1);
    }
  });

  it("is the fractional part of the scaled sine, the same on every call", () => {
    const v = Math.sin(3 * 12.9898 + 78.233) * 43758.5453;
    expect(hash01(3)).toBeCloseTo(v - Math.floor(v), 9);
    expect(hash01(-4)).toBe(hash01(-4));
    // Integer seeds frame to frame do not repeat.
    const values = new Set(Array.from({ length: 200 }, (_, i) => hash01(i).toFixed(6)));
    expect(values.size).toBe(200);
  });
});
