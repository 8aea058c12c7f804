import { describe, expect, it } from "vitest";
import {
  formatClock,
  formatDecimal2,
  formatDegrees,
  formatFactor,
  formatFactor2,
  formatPercent,
  formatPermille,
  formatSeconds,
} from "./format";

describe("formatters", () => {
  it.each([
    [formatPercent, 0.555, "56"],
    [formatPercent, -0.25, "-25"],
    [formatPercent, 1.5, "150"],
    [formatSeconds, 2.25, "2.3s"],
    [formatSeconds, 0, "0.0s"],
    [formatFactor, 1.75, "1.8×"],
    [formatFactor, 2, "2.0×"],
    [formatFactor2, 1.256, "1.26×"],
    [formatFactor2, 2, "2.00×"],
    [formatDecimal2, 0.6, "0.60"],
    [formatDecimal2, 1.405, "1.41"],
    [formatPermille, 0.02, "2.0"],
    [formatPermille, 0.002, "0.2"],
    [formatPermille, 0.0555, "5.6"],
    [formatPermille, 0, "0.0"],
    [formatDegrees, -12.6, "-13°"],
    [formatDegrees, 44.4, "44°"],
    [formatClock, 0, "00:00"],
    [formatClock, 59, "00:59"],
    [formatClock, 61, "01:01"],
    [formatClock, 6000 + 7, "100:07"],
  ])("%o(%d) = %j", (fmt, v, text) => {
    expect(fmt(v)).toBe(text);
  });
});
