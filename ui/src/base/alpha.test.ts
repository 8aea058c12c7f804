import { describe, expect, it } from "vitest";
import { withAlpha, withAlphaClamped } from "./alpha";

describe("withAlpha", () => {
  it.each([
    ["#0a84ff", 0.5, "rgba(10,132,255,0.5)", "rgba(10,132,255,0.500)"],
    ["#FFD640", 0.35, "rgba(255,214,64,0.35)", "rgba(255,214,64,0.350)"],
    ["#000000", 1, "rgba(0,0,0,1)", "rgba(0,0,0,1.000)"],
    ["#ffffff", 1.7, "rgba(255,255,255,1.7)", "rgba(255,255,255,1.000)"],
    ["#ffffff", -0.2, "rgba(255,255,255,-0.2)", "rgba(255,255,255,0.000)"],
    ["#102030", 0.12345, "rgba(16,32,48,0.12345)", "rgba(16,32,48,0.123)"],
    ["#102030", Number.NaN, "rgba(16,32,48,NaN)", "rgba(16,32,48,0.000)"],
  ])("%s at %f", (colour, alpha, drawing, clamped) => {
    expect(withAlpha(colour, alpha)).toBe(drawing);
    expect(withAlphaClamped(colour, alpha)).toBe(clamped);
  });

  it.each(["rgba(1,2,3,0.4)", "#abc", "white", "#0a84ff80", " #0a84ff", "#0a84fg", "0a84ff", ""])(
    "%j comes back unchanged",
    (colour) => {
      expect(withAlpha(colour, 0.5)).toBe(colour);
      expect(withAlphaClamped(colour, 0.5)).toBe(colour);
    },
  );
});
