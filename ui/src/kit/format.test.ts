import { describe, expect, it } from "vitest";
import { formatDegrees, formatFactor, formatPercent, formatSeconds } from "./format";

describe("formatters", () => {
  it.each([
    [formatPercent, 0.555, "56"],
    [formatPercent, -0.25, "-25"],
    [formatPercent, 1.5, "150"],
    [formatSeconds, 2.25, "2.3s"],
    [formatSeconds, 0, "0.0s"],
    [formatFactor, 1.75, "1.8×"],
    [formatFactor, 2, "2.0×"],
    [formatDegrees, -12.6, "-13°"],
    [formatDegrees, 44.4, "44°"],
  ])("%o(%d) = %j", (fmt, v, text) => {
    expect(fmt(v)).toBe(text);
  });
});
