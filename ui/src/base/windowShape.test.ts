import { describe, expect, it } from "vitest";
import { discShape, ringShape, roundedRectShape, stadiumShape, type ShapePiece } from "./windowShape";

// Whether the pixel whose top-left corner is (x, y) lies inside the shape.
function covers(pieces: ShapePiece[], x: number, y: number): boolean {
  return pieces.some((p) => {
    if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) return false;
    if (!p.round) return true;
    const dx = (x + 0.5 - (p.x + p.width / 2)) / (p.width / 2);
    const dy = (y + 0.5 - (p.y + p.height / 2)) / (p.height / 2);
    return dx * dx + dy * dy <= 1;
  });
}

describe("ringShape", () => {
  const ring = ringShape(1920, 1080);
  it.each([
    ["the top edge, 2px in", 960, 2, true],
    ["beside the top edge", 960, 3, false],
    ["the window's own edge", 960, 0, false],
    ["the bottom edge", 960, 1077, true],
    ["the left edge", 2, 540, true],
    ["the right edge", 1917, 540, true],
    ["beside the right edge", 1916, 540, false],
    ["the top-left bracket's second row", 15, 3, true],
    ["past the top-left bracket", 16, 3, false],
    ["the bottom-right bracket", 1916, 1064, true],
    ["the bottom-right bracket's end", 1916, 1063, false],
    ["the centre", 960, 540, false],
  ])("%s (%i, %i): %s", (_where, x, y, inside) => {
    expect(covers(ring, x, y)).toBe(inside);
  });

  it("takes fractional sizes down to whole pixels", () => {
    expect(ringShape(400.6, 300.2)).toEqual(ringShape(400, 300));
  });

  it.each([
    [2, 2],
    [30, 600],
  ])("leaves a %ix%i window whole: too small for the lines", (width, height) => {
    expect(ringShape(width, height)).toEqual([{ x: 0, y: 0, width, height }]);
  });
});

describe("discShape", () => {
  it("is the largest centred disc", () => {
    expect(discShape(200, 200)).toEqual([{ x: 0, y: 0, width: 200, height: 200, round: true }]);
    const wide = discShape(300, 200);
    expect(wide).toEqual([{ x: 50, y: 0, width: 200, height: 200, round: true }]);
    expect(covers(wide, 150, 100)).toBe(true);
    expect(covers(wide, 52, 2)).toBe(false);
  });
});

describe("stadiumShape", () => {
  it.each([
    ["the middle", 186, 30, true],
    ["the left end's middle", 0, 30, true],
    ["the top-left corner", 2, 2, false],
    ["the top-right corner", 369, 1, false],
    ["the top edge in the straight part", 100, 0, true],
  ])("a 372x60 pill: %s (%i, %i) %s", (_where, x, y, inside) => {
    expect(covers(stadiumShape(372, 60), x, y)).toBe(inside);
  });

  it("stands up when taller than wide, and is one disc when square", () => {
    const tall = stadiumShape(60, 200);
    expect(covers(tall, 30, 100)).toBe(true);
    expect(covers(tall, 1, 1)).toBe(false);
    expect(covers(tall, 1, 198)).toBe(false);
    expect(stadiumShape(80, 80)).toEqual([{ x: 0, y: 0, width: 80, height: 80, round: true }]);
  });
});

describe("roundedRectShape", () => {
  it.each([
    ["the middle", 224, 300, true],
    ["the top edge between the corners", 224, 0, true],
    ["the left edge between the corners", 0, 300, true],
    ["the top-left corner", 2, 2, false],
    ["just inside the top-left curve", 10, 10, true],
    ["the top-right corner", 445, 1, false],
    ["the bottom-left corner", 1, 598, false],
    ["the bottom-right corner", 446, 597, false],
    ["just inside the bottom-right curve", 437, 589, true],
    ["below the window", 224, 600, false],
  ])("a 448x600 card with 32px corners: %s (%i, %i) %s", (_where, x, y, inside) => {
    expect(covers(roundedRectShape(448, 600, 32), x, y)).toBe(inside);
  });

  it("is the whole window without a radius, and a radius beyond half the shorter side is cut to it", () => {
    expect(roundedRectShape(448.7, 600.2, 0)).toEqual([{ x: 0, y: 0, width: 448, height: 600 }]);
    const pill = roundedRectShape(372, 60, 100);
    expect(covers(pill, 186, 0)).toBe(true);
    expect(covers(pill, 0, 30)).toBe(true);
    expect(covers(pill, 3, 3)).toBe(false);
    expect(pill.every((p) => p.width > 0 && p.height > 0)).toBe(true);
  });
});
