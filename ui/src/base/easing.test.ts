import { describe, expect, it } from "vitest";
import { Easings, easeOutBack, easeOutCubic, easeSpring } from "./easing";
import { clamp01, smoothstep } from "./math";

const curves = { clamp01, smoothstep, easeOutCubic, easeOutBack, easeSpring };

describe("curves", () => {
  it.each(Object.entries(curves))("%s is 0 at 0, 1 at 1 and clamps its input", (_, f) => {
    expect(f(0)).toBeCloseTo(0, 12);
    expect(f(1)).toBe(1);
    expect(f(-3)).toBe(f(0));
    expect(f(7)).toBe(f(1));
  });

  it.each([
    [clamp01, 0.25, 0.25],
    [smoothstep, 0.25, 0.15625],
    [easeOutCubic, 0.5, 0.875],
  ])("%o at %f", (f, x, want) => {
    expect(f(x)).toBeCloseTo(want, 12);
  });

  it("back and spring overshoot 1 on the way and settle", () => {
    const at = (f: (t: number) => number) => Array.from({ length: 99 }, (_, i) => f((i + 1) / 100));
    expect(Math.max(...at(easeOutBack))).toBeGreaterThan(1.09);
    expect(Math.max(...at(easeOutBack))).toBeLessThan(1.11);
    expect(Math.max(...at(easeSpring))).toBeGreaterThan(1);
    // The spring swings back below 1 once before it settles.
    const spring = at(easeSpring);
    const peak = spring.indexOf(Math.max(...spring));
    expect(Math.min(...spring.slice(peak))).toBeLessThan(1);
  });

  it("the table names the curves the drawers call", () => {
    expect(Easings).toEqual({ out: easeOutCubic, back: easeOutBack, spring: easeSpring, clamp: clamp01 });
  });
});
