import { describe, expect, it } from "vitest";
import { pixelRatio } from "./pixelRatio";

describe("pixelRatio", () => {
  it.each([
    [undefined, 1],
    [0, 1],
    [Number.NaN, 1],
    [2, 2],
  ])("ratio %s gives %s", (value, ratio) => {
    expect(pixelRatio(value)).toBe(ratio);
  });
});
