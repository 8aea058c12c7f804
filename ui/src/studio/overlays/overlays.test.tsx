// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ZoomKey } from "../../model/elements/zoom";
import { newFrameLayout, type FrameLayout } from "../../render/types";
import { CropOverlay } from "./CropOverlay";
import { FocusOverlay } from "./FocusOverlay";
import type { CropRectPx } from "./geometry";
import { PreviewHandles, type PreviewHandlesProps } from "./PreviewHandles";
import type { HandleTargets } from "./rules";
import { ZoomPointsOverlay } from "./ZoomPointsOverlay";

// Every overlay is laid out 960 × 540 at the window's origin.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
    left: 0,
    top: 0,
    width: 960,
    height: 540,
    right: 960,
    bottom: 540,
    x: 0,
    y: 0,
  } as DOMRect);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const down = (el: Element, x: number, y: number, init: PointerEventInit = {}) =>
  fireEvent.pointerDown(el, { clientX: x, clientY: y, button: 0, ...init });
const move = (x: number, y: number) => fireEvent.pointerMove(window, { clientX: x, clientY: y });
const up = () => fireEvent.pointerUp(window);

describe("CropOverlay", () => {
  // The content is 1920 × 1080: two content pixels per screen pixel.
  function Crop({ start, onChange }: { start: CropRectPx; onChange: (r: CropRectPx) => void }) {
    const [rect, setRect] = useState(start);
    return (
      <CropOverlay
        videoW={1920}
        videoH={1080}
        rect={rect}
        onChange={(r) => {
          onChange(r);
          setRect(r);
        }}
      />
    );
  }
  const mount = (start = { x: 200, y: 100, w: 800, h: 600 }) => {
    const onChange = vi.fn();
    const view = render(<Crop start={start} onChange={onChange} />);
    return { ...view, onChange };
  };

  it("shades around the rectangle and shows its size", () => {
    const { container } = mount({ x: 192, y: 108, w: 960.4, h: 540 });
    const shades = [...container.querySelectorAll<HTMLElement>(".crop-shade")].map((s) => s.style.cssText);
    expect(shades).toHaveLength(4);
    expect(container.querySelector(".crop-dims")?.textContent).toBe("960 × 540");
    expect(container.querySelector<HTMLElement>(".crop-rect")?.style).toMatchObject({ left: "10%", top: "10%", height: "50%" });
  });

  it("moves the rectangle it started with by the pointer's travel, never past an edge", () => {
    const { container, onChange } = mount();
    const rect = container.querySelector(".crop-rect")!;
    expect(down(rect, 300, 200)).toBe(false);
    move(310, 205);
    expect(onChange).toHaveBeenLastCalledWith({ x: 220, y: 110, w: 800, h: 600 });
    move(2000, -500);
    expect(onChange).toHaveBeenLastCalledWith({ x: 1120, y: 0, w: 800, h: 600 });
    up();
  });

  it("a corner never makes the rectangle smaller than 64 × 64 nor takes it past an edge", () => {
    const { container, onChange } = mount();
    down(container.querySelector(".crop-handle.br")!, 500, 350);
    move(0, 0);
    expect(onChange).toHaveBeenLastCalledWith({ x: 200, y: 100, w: 64, h: 64 });
    move(5000, 5000);
    expect(onChange).toHaveBeenLastCalledWith({ x: 200, y: 100, w: 1720, h: 980 });
    up();
    onChange.mockClear();
    move(100, 100);
    expect(onChange).not.toHaveBeenCalled();
    down(container.querySelector(".crop-handle.tl")!, 100, 50);
    move(-300, -300);
    expect(onChange).toHaveBeenLastCalledWith({ x: 0, y: 0, w: 1920, h: 1080 });
    up();
  });
});

describe("FocusOverlay", () => {
  it("reports the pointer's place as fractions while dragged, clamped", () => {
    const onChange = vi.fn();
    const { container } = render(<FocusOverlay cx={0.25} cy={0.75} onChange={onChange} />);
    const overlay = container.querySelector(".focus-overlay")!;
    expect(container.querySelector<HTMLElement>(".focus-rule.v")?.style.left).toBe("25%");
    expect(container.querySelector<HTMLElement>(".focus-rule.h")?.style.top).toBe("75%");
    expect(screen.getByText("Click or drag to place the zoom target")).toBeTruthy();
    expect(down(overlay, 480, 135)).toBe(false);
    expect(onChange).toHaveBeenLastCalledWith(0.5, 0.25);
    move(2000, -10);
    expect(onChange).toHaveBeenLastCalledWith(1, 0);
    up();
    move(100, 100);
    expect(onChange).toHaveBeenCalledTimes(2);
  });
});

describe("ZoomPointsOverlay", () => {
  const key = (cx: number): ZoomKey => ({ t: 0, cx, cy: 0.5, scale: 2 });
  function mount(keys: ZoomKey[], selected = 0) {
    const onChange = vi.fn();
    const onSelect = vi.fn();
    const view = render(<ZoomPointsOverlay keys={keys} selected={selected} onChange={onChange} onSelect={onSelect} />);
    const dots = () => [...view.container.querySelectorAll<HTMLElement>(".zp-dot")];
    return { ...view, onChange, onSelect, dots, overlay: view.container.querySelector(".zp-overlay")! };
  }

  it("adds a point after the selected one at the pointer and selects it", () => {
    const { overlay, onChange, onSelect, dots, container } = mount([key(0.1), key(0.9)], 0);
    expect(dots().map((d) => [d.textContent, d.className])).toEqual([
      ["1", "zp-dot active"],
      ["2", "zp-dot"],
    ]);
    expect(container.querySelector(".zp-hint")?.textContent).toBe("2/10 points · drag · click to add · Alt-click to remove");
    down(overlay, 480, 270);
    expect(onChange).toHaveBeenCalledWith([key(0.1), { t: 0.5, cx: 0.5, cy: 0.5, scale: 2 }, { ...key(0.9), t: 1 }]);
    expect(onSelect).toHaveBeenCalledWith(1);
  });

  it("ignores the background with 10 points", () => {
    const { overlay, onChange, onSelect } = mount(Array.from({ length: 10 }, (_, i) => key(i / 10)));
    down(overlay, 480, 270);
    expect(onChange).not.toHaveBeenCalled();
    expect(onSelect).not.toHaveBeenCalled();
  });

  it("Alt-click on one of 2 points removes nothing; on one of 3 it removes it", () => {
    const two = mount([key(0.1), key(0.9)]);
    down(two.dots()[1], 0, 0, { altKey: true });
    up();
    expect(two.onChange).not.toHaveBeenCalled();
    cleanup();
    const three = mount([key(0.1), key(0.5), key(0.9)], 2);
    down(three.dots()[2], 0, 0, { altKey: true });
    expect(three.onChange).toHaveBeenCalledWith([key(0.1), { ...key(0.5), t: 1 }]);
    expect(three.onSelect).toHaveBeenCalledWith(1);
  });

  it("drags a point without adding one", () => {
    const { dots, onChange, onSelect } = mount([key(0.1), key(0.9)]);
    down(dots()[1], 864, 270);
    expect(onSelect).toHaveBeenCalledWith(1);
    move(96, 1000);
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenLastCalledWith([key(0.1), { ...key(0.9), cx: 0.1, cy: 1 }]);
    up();
  });
});

describe("PreviewHandles", () => {
  let frames: FrameRequestCallback[] = [];
  beforeEach(() => {
    frames = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => frames.push(cb));
    vi.spyOn(window, "cancelAnimationFrame").mockImplementation(() => undefined);
  });
  const frame = () => {
    const due = frames;
    frames = [];
    for (const cb of due) cb(0);
  };

  const off: HandleTargets = { bubble: false, pop: null, text: null, cam: false, fx: null };
  function mount(targets: Partial<HandleTargets>, fill: (l: FrameLayout) => void = () => undefined) {
    const layout = newFrameLayout();
    layout.card = { x: 100, y: 100, w: 1000, h: 500 };
    fill(layout);
    const calls = {
      onBubbleMove: vi.fn(),
      onBubbleResize: vi.fn(),
      onPopMove: vi.fn(),
      onTextMove: vi.fn(),
      onFxMove: vi.fn(),
      onCamRotate: vi.fn(),
      onCamPan: vi.fn(),
      onCamScale: vi.fn(),
    };
    const props: PreviewHandlesProps = {
      layoutRef: { current: layout },
      scale: 0.5,
      cw: 1920,
      ch: 1080,
      targets: { ...off, ...targets },
      ...calls,
    };
    const view = render(<PreviewHandles {...props} />);
    const box = (name: string) => view.container.querySelector<HTMLElement>(`.vp-${name}`)!;
    return { ...view, layout, calls, box, props };
  }

  it("places the boxes from the layout on every frame, without rendering", () => {
    const { box, layout, container } = mount({ bubble: true, text: "t" }, (l) => {
      l.bubble = { x: 200, y: 300, w: 100, h: 80 };
      l.texts.set("t", { x: 10, y: 20, w: 0, h: 40 });
      l.pops.set("p", { x: 0, y: 0, w: 50, h: 50 });
    });
    expect(box("bubble").style.display).toBe("none");
    frame();
    expect(box("bubble").style).toMatchObject({ display: "block", left: "100px", top: "150px", width: "50px", height: "40px" });
    // A text of no width and a pop-out whose target is off stay hidden.
    expect(box("text").style.display).toBe("none");
    expect(box("pop").style.display).toBe("none");
    layout.bubble = { x: 400, y: 300, w: 100, h: 80 };
    frame();
    expect(box("bubble").style.left).toBe("200px");
    layout.bubble = null;
    frame();
    expect(box("bubble").style.display).toBe("none");
    expect([...container.querySelectorAll(".vp-tag")].map((t) => t.textContent)).toEqual([
      "Camera",
      "Pop-out lands here",
      "Text",
      "Effect",
    ]);
  });

  it("drags the bubble relative to the card, stopping 10 % outside it", () => {
    const { box, calls, container } = mount({ bubble: true }, (l) => (l.bubble = { x: 500, y: 300, w: 100, h: 100 }));
    frame();
    down(box("bubble"), 275, 175);
    expect(container.firstElementChild?.className).toBe("vp-overlay dragging");
    move(325, 175);
    // 50 screen px are 100 canvas px: the centre goes from 550 to 650 of a card from 100 to 1100.
    expect(calls.onBubbleMove).toHaveBeenLastCalledWith(0.55, 0.5);
    move(5000, -5000);
    expect(calls.onBubbleMove).toHaveBeenLastCalledWith(1.1, -0.1);
    up();
    expect(container.firstElementChild?.className).toBe("vp-overlay");
  });

  it("resizes the bubble from its corner grip", () => {
    const { container, calls } = mount({ bubble: true }, (l) => (l.bubble = { x: 500, y: 300, w: 100, h: 100 }));
    frame();
    down(container.querySelector(".vp-corner.br")!, 300, 200);
    move(310, 250);
    expect(calls.onBubbleResize).toHaveBeenLastCalledWith(200 / 500);
    expect(calls.onBubbleMove).not.toHaveBeenCalled();
    up();
  });

  it("moves pop-outs and texts as canvas fractions and effects in canvas pixels", () => {
    const { box, calls } = mount({ pop: "p", text: "t", fx: "f" }, (l) => {
      l.pops.set("p", { x: 0, y: 0, w: 200, h: 100 });
      l.texts.set("t", { x: 1800, y: 1000, w: 100, h: 60 });
      l.fx.set("f", { x: 10, y: 10, w: 20, h: 20 });
    });
    frame();
    down(box("pop"), 0, 0);
    move(48, 27);
    expect(calls.onPopMove).toHaveBeenLastCalledWith("p", 196 / 1920, 104 / 1080);
    up();
    down(box("text"), 0, 0);
    move(500, 500);
    expect(calls.onTextMove).toHaveBeenLastCalledWith("t", 1, 1);
    up();
    down(box("fx"), 0, 0);
    move(5, -5);
    expect(calls.onFxMove).toHaveBeenLastCalledWith("f", 30, 10);
    up();
  });

  it("poses the 3D camera: drag rotates, Shift-drag pans, the wheel scales", () => {
    const { container, calls } = mount({ cam: true });
    const overlay = container.querySelector(".vp-overlay")!;
    expect(overlay.className).toBe("vp-overlay cam");
    expect(screen.getByText("Drag to rotate · Shift-drag to move · Wheel to scale")).toBeTruthy();
    down(overlay, 100, 100);
    move(110, 120);
    expect(calls.onCamRotate).toHaveBeenLastCalledWith(-6, 3);
    move(110, 120);
    expect(calls.onCamRotate).toHaveBeenLastCalledWith(-0, 0);
    up();
    down(overlay, 100, 100, { shiftKey: true });
    move(150, 75);
    expect(calls.onCamPan).toHaveBeenLastCalledWith(100 / 1000, -50 / 500);
    up();
    const wheel = new WheelEvent("wheel", { deltaY: -1, cancelable: true, bubbles: true });
    overlay.dispatchEvent(wheel);
    expect(wheel.defaultPrevented).toBe(true);
    expect(calls.onCamScale).toHaveBeenLastCalledWith(0.04);
    overlay.dispatchEvent(new WheelEvent("wheel", { deltaY: 3, cancelable: true, bubbles: true }));
    expect(calls.onCamScale).toHaveBeenLastCalledWith(-0.04);
  });

  it("without the 3D target the overlay neither drags nor takes the wheel", () => {
    const { container, calls } = mount({});
    const overlay = container.querySelector(".vp-overlay")!;
    down(overlay, 100, 100);
    move(200, 200);
    const wheel = new WheelEvent("wheel", { deltaY: -1, cancelable: true, bubbles: true });
    overlay.dispatchEvent(wheel);
    expect(wheel.defaultPrevented).toBe(false);
    expect(calls.onCamRotate).not.toHaveBeenCalled();
    expect(calls.onCamScale).not.toHaveBeenCalled();
  });
});
