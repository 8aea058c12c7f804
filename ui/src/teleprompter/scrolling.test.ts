import { describe, expect, it } from "vitest";
import { scrollStep } from "./scrolling";

describe("scrollStep", () => {
  it.each([
    ["one second at 40 px/s", 0, 40, 1, 1000, 200, { position: 40, progress: 0.05, atEnd: false }],
    ["stops at the end", 790, 40, 1, 1000, 200, { position: 800, progress: 1, atEnd: true }],
    ["within half a pixel counts as the end", 799, 40, 0.0126, 1000, 200, { position: 799.504, progress: 0.99938, atEnd: true }],
    ["content shorter than the window", 0, 40, 0.01, 100, 300, { position: 0.4, progress: 0.4, atEnd: false }],
    ["a clock that ran backwards", 10, 40, -1, 1000, 200, { position: 10, progress: 0.0125, atEnd: false }],
  ])("%s", (_name, position, speed, elapsedS, content, visible, expected) => {
    const step = scrollStep(position, speed, elapsedS, content, visible);
    expect(step.position).toBeCloseTo(expected.position, 3);
    expect(step.progress).toBeCloseTo(expected.progress, 4);
    expect(step.atEnd).toBe(expected.atEnd);
  });
});
