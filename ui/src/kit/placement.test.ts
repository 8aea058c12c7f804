import { describe, expect, it } from "vitest";
import { placeColorPanel, placeSelectList } from "./placement";

const rect = (left: number, top: number, width: number, height: number) => ({
  left,
  top,
  right: left + width,
  bottom: top + height,
});

describe("placeColorPanel", () => {
  it.each([
    ["opens below, right-aligned to the button", rect(500, 100, 20, 20), 1000, 800, { left: 284, top: 128, up: false }],
    ["keeps 8px from the left edge", rect(10, 100, 20, 20), 1000, 800, { left: 8, top: 128, up: false }],
    ["opens upward near the bottom-right corner", rect(976, 770, 20, 20), 1000, 800, { left: 756, top: 444, up: true }],
    ["stays below when there is no room above either", rect(500, 300, 20, 20), 1000, 500, { left: 284, top: 328, up: false }],
    ["opens below when it just fits", rect(500, 100, 20, 20), 1000, 454, { left: 284, top: 128, up: false }],
  ])("%s", (_name, button, w, h, placement) => {
    expect(placeColorPanel(button, w, h)).toEqual(placement);
  });
});

describe("placeSelectList", () => {
  it.each([
    ["drops down with room below", rect(100, 100, 120, 32), 4, 800, { top: 138, height: 156, up: false }],
    ["caps a long list at 280px", rect(100, 100, 120, 32), 20, 800, { top: 138, height: 280, up: false }],
    ["gives a single option the 96px minimum", rect(100, 100, 120, 32), 1, 800, { top: 138, height: 96, up: false }],
    ["opens upward near the bottom", rect(100, 700, 120, 32), 10, 800, { top: 414, height: 280, up: true }],
    [
      "shrinks to the room below when it is the larger side",
      rect(100, 250, 120, 32),
      20,
      560,
      { top: 288, height: 266, up: false },
    ],
    ["shrinks to the room above and keeps 8px from the top", rect(100, 150, 120, 32), 20, 250, { top: 8, height: 138, up: true }],
    ["never goes below the minimum in a cramped window", rect(100, 40, 120, 32), 5, 120, { top: 78, height: 96, up: false }],
  ])("%s", (_name, button, count, viewH, expected) => {
    expect(placeSelectList(button, count, viewH)).toEqual({ left: 100, width: 120, ...expected });
  });
});
