import { describe, expect, it } from "vitest";
import { formatClock, formatDegrees, formatFactor, formatPercent, formatSeconds } from "./format";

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
    [formatClock, 0, "00:00"],
    [formatClock, 59, "00:59"],
    [formatClock, 61, "01:01"],
    [formatClock, 6000 + 7, "100:07"],
  ])("%o(%d) = %j", (fmt, v, text) => {
    expect(fmt(v)).toBe(text);
  });
});
