// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initTooltips, placeTip, preferredSide, type TipSide } from "./tooltips";

const viewport = { width: 1000, height: 600 };
const tip = { width: 120, height: 30 };

function box(left: number, top: number, width = 40, height = 20) {
  return { left, top, width, height, right: left + width, bottom: top + height };
}

describe("tooltip placement", () => {
  it.each<[string, TipSide, ReturnType<typeof box>, { x: number; y: number; side: TipSide }]>([
    ["top, centred above", "top", box(480, 300), { x: 440, y: 262, side: "top" }],
    ["bottom, centred below", "bottom", box(480, 300), { x: 440, y: 328, side: "bottom" }],
    ["left, centred beside", "left", box(480, 300), { x: 352, y: 295, side: "left" }],
    ["right, centred beside", "right", box(480, 300), { x: 528, y: 295, side: "right" }],
    // Each side flips when the tip would come closer than 6 px to its edge.
    ["top flips down at the top edge", "top", box(480, 35), { x: 440, y: 63, side: "bottom" }],
    ["top stays with exactly enough room", "top", box(480, 44), { x: 440, y: 6, side: "top" }],
    ["bottom flips up at the bottom edge", "bottom", box(480, 540), { x: 440, y: 502, side: "top" }],
    ["left flips right at the left edge", "left", box(120, 300), { x: 168, y: 295, side: "right" }],
    ["right flips left at the right edge", "right", box(850, 300), { x: 722, y: 295, side: "left" }],
    ["right stays with exactly enough room", "right", box(826, 300), { x: 874, y: 295, side: "right" }],
    // Centred tips that would stick out are clamped 6 px from the edge.
    ["clamped at the left edge", "top", box(0, 300), { x: 6, y: 262, side: "top" }],
    ["clamped at the right edge", "bottom", box(980, 300, 20), { x: 874, y: 328, side: "bottom" }],
    ["clamped at the top", "left", box(400, -10), { x: 272, y: 6, side: "left" }],
    ["clamped at the bottom", "right", box(400, 590, 40, 20), { x: 448, y: 564, side: "right" }],
  ])("%s", (_, side, target, expected) => {
    expect(placeTip(side, target, tip, viewport)).toEqual(expected);
  });

  it("a tip wider than the window keeps its start in view", () => {
    expect(placeTip("top", box(480, 300), { width: 1200, height: 30 }, viewport).x).toBe(6);
  });

  it("positions are whole pixels", () => {
    const place = placeTip("top", box(480.3, 300.6, 41, 21), { width: 119.5, height: 30.2 }, viewport);
    expect(Number.isInteger(place.x) && Number.isInteger(place.y)).toBe(true);
  });
});

describe("the preferred side", () => {
  it.each([
    ['<span class="tip tip-left"></span>', "left"],
    ['<span class="tip tip-right"></span>', "right"],
    ['<span class="tip tip-bottom"></span>', "bottom"],
    ['<span class="tip"></span>', "top"],
    ['<div class="inspector"><div><span class="tip tip-left"></span></div></div>', "top"],
  ])("%s", (html, side) => {
    document.body.innerHTML = html;
    expect(preferredSide(document.querySelector(".tip")!)).toBe(side);
  });
});

describe("showing and hiding", () => {
  let stop: () => void;
  const floating = () => document.querySelector<HTMLElement>(".tip-float");
  const shown = () => floating()?.classList.contains("show") ?? false;
  const over = (element: Element) => element.dispatchEvent(new MouseEvent("mouseover", { bubbles: true }));
  const out = (element: Element, to: Element | null) =>
    element.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: to }));

  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML = `
      <button id="save" class="tip tip-right" data-tip="Save the project"><svg><path id="icon"/></svg></button>
      <button id="blank" class="tip" data-tip=""></button>
      <span id="plain">no tip</span>
      <span id="other" class="tip" data-tip="Other"></span>`;
    stop = initTooltips(document);
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it("shows after 260 ms of hovering, from an inner element too, with its side", () => {
    over(document.getElementById("icon")!);
    vi.advanceTimersByTime(259);
    expect(shown()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(shown()).toBe(true);
    expect(floating()!.textContent).toBe("Save the project");
    expect(floating()!.getAttribute("role")).toBe("tooltip");
    expect(floating()!.getAttribute("data-side")).toBe("right");
    expect(document.querySelectorAll(".tip-float")).toHaveLength(1);
  });

  it("moving on to another tip before the delay shows only that one", () => {
    over(document.getElementById("save")!);
    vi.advanceTimersByTime(200);
    over(document.getElementById("other")!);
    vi.advanceTimersByTime(200);
    expect(shown()).toBe(false);
    vi.advanceTimersByTime(60);
    expect(floating()!.textContent).toBe("Other");
  });

  it.each([
    ["leaving for an element without a tip", () => out(document.getElementById("save")!, document.getElementById("plain"))],
    ["leaving the window", () => out(document.getElementById("save")!, null)],
    ["an empty tip", () => over(document.getElementById("blank")!)],
    ["Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    ["a pointer press", () => document.getElementById("plain")!.dispatchEvent(new Event("pointerdown", { bubbles: true }))],
    ["a scroll anywhere", () => document.getElementById("plain")!.dispatchEvent(new Event("scroll"))],
    ["the window losing focus", () => window.dispatchEvent(new Event("blur"))],
  ])("hides at once on %s", (_, action) => {
    over(document.getElementById("save")!);
    vi.advanceTimersByTime(260);
    expect(shown()).toBe(true);
    action();
    expect(shown()).toBe(false);
  });

  it("a pending tip is cancelled when the pointer leaves first", () => {
    over(document.getElementById("save")!);
    out(document.getElementById("save")!, document.getElementById("plain"));
    vi.advanceTimersByTime(1000);
    expect(shown()).toBe(false);
  });

  it("a hovered element taken out of the page hides the tip on the next mouse move", () => {
    over(document.getElementById("save")!);
    vi.advanceTimersByTime(260);
    document.getElementById("save")!.remove();
    expect(shown()).toBe(true);
    document.dispatchEvent(new MouseEvent("mousemove", { bubbles: true }));
    expect(shown()).toBe(false);
  });

  it("a target taken out before the delay never shows", () => {
    over(document.getElementById("save")!);
    document.getElementById("save")!.remove();
    vi.advanceTimersByTime(260);
    expect(shown()).toBe(false);
  });
});
