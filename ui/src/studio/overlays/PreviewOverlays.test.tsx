// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeBlurRegion } from "../../model/elements/blur";
import { normalizeCamera3DBlock, type Camera3DBlock } from "../../model/elements/camera3d";
import { normalizeEffect } from "../../model/elements/effect";
import { normalizePopOut } from "../../model/elements/popOut";
import { normalizeTextOverlay } from "../../model/elements/textOverlay";
import { normalizeZoomBlock } from "../../model/elements/zoom";
import { newFrameLayout } from "../../render/types";
import { PreviewOverlays, type PreviewOverlaysProps } from "./PreviewOverlays";
import type { OverlayState } from "./rules";

const made = <T,>(f: (v: unknown) => T | null, v: object): T => {
  const e = f(v);
  if (!e) throw new Error("fixture did not normalise");
  return e;
};

// The holder is 960 × 540 on screen; the canvas 1920 × 1080; the picture 1600 × 900.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({
    left: 0,
    top: 0,
    width: 960,
    height: 540,
  } as DOMRect);
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => (frames.push(cb), frames.length));
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  frames = [];
});
let frames: FrameRequestCallback[] = [];
const frame = () => frames.splice(0).forEach((cb) => cb(0));

const cam = made(normalizeCamera3DBlock, { id: "c", start: 0, end: 1, preset: "orbit" }) as Camera3DBlock;
const lists = {
  zooms: [
    made(normalizeZoomBlock, { id: "z1", start: 0, end: 2, follow: true }),
    made(normalizeZoomBlock, { id: "z2", start: 0, end: 2, keys: [{ t: 0 }, { t: 1 }] }),
  ],
  blurs: [made(normalizeBlurRegion, { id: "b", start: 0, end: 1, x: 0.25, y: 0.5, w: 0.5, h: 0.25 })],
  cams: [cam],
  pops: [made(normalizePopOut, { id: "p", start: 0, end: 1 })],
  fx: [
    made(normalizeEffect, { id: "loupe", start: 0, end: 1, kind: "loupe", follow: true, x: 0.1, y: 0.1, w: 0.2, h: 0.4 }),
    made(normalizeEffect, { id: "arrow", start: 0, end: 1, kind: "arrow" }),
  ],
  texts: [made(normalizeTextOverlay, { id: "t", start: 0, end: 1 })],
};
const state: OverlayState = {
  tab: "video",
  sectionPreview: false,
  cropMode: false,
  selected: null,
  blurArea: null,
  zoomTarget: null,
  popArea: null,
  fxArea: null,
  pose: null,
  webcamTake: true,
  webcamLook: { enabled: true },
  activeLook: { enabled: true, mode: "bubble" },
  lists,
};

function mount(over: Partial<OverlayState>, more: Partial<PreviewOverlaysProps> = {}) {
  const layout = newFrameLayout();
  layout.card = { x: 0, y: 0, w: 1920, h: 1080 };
  layout.crop = { sx: 0, sy: 0, sw: 1600, sh: 900 };
  layout.bubble = { x: 100, y: 100, w: 200, h: 200 };
  layout.fx.set("arrow", { x: 900, y: 500, w: 120, h: 80 });
  const patch = { blur: vi.fn(), pop: vi.fn(), fx: vi.fn(), zoom: vi.fn(), text: vi.fn(), cam: vi.fn(), look: vi.fn() };
  const calls = {
    onCropChange: vi.fn(),
    onCropApply: vi.fn(),
    onCropRemove: vi.fn(),
    onCropCancel: vi.fn(),
    onDone: vi.fn(),
    onZoomPoint: vi.fn(),
  };
  const view = render(
    <PreviewOverlays
      state={{ ...state, ...over }}
      contentSize={{ w: 1920, h: 1080 }}
      pictureSize={{ w: 1600, h: 900 }}
      cropRect={{ x: 0, y: 0, w: 960, h: 540 }}
      zoomPoint={0}
      patch={patch}
      layoutRef={{ current: layout }}
      scale={0.5}
      cw={1920}
      ch={1080}
      {...calls}
      {...more}
    />,
  );
  return { ...view, patch, calls };
}

const down = (el: Element, x: number, y: number, init: PointerEventInit = {}) =>
  fireEvent.pointerDown(el, { clientX: x, clientY: y, button: 0, ...init });
const move = (x: number, y: number) => fireEvent.pointerMove(window, { clientX: x, clientY: y });

describe("PreviewOverlays", () => {
  it("crop mode: the crop over the content with Apply, Remove and Cancel", () => {
    const { container, calls } = mount({ cropMode: true, blurArea: "b" });
    expect(container.querySelector(".crop-dims")?.textContent).toBe("960 × 540");
    expect([...container.querySelectorAll(".crop-toolbar button")].map((b) => [b.textContent, b.className])).toEqual([
      ["Apply", "btn btn-primary small"],
      ["Remove", "btn small"],
      ["Cancel", "btn small"],
    ]);
    fireEvent.click(screen.getByText("Apply"));
    fireEvent.click(screen.getByText("Remove"));
    fireEvent.click(screen.getByText("Cancel"));
    expect([calls.onCropApply, calls.onCropRemove, calls.onCropCancel].map((f) => f.mock.calls.length)).toEqual([1, 1, 1]);
    down(container.querySelector(".crop-rect")!, 100, 100);
    move(110, 100);
    expect(calls.onCropChange).toHaveBeenLastCalledWith({ x: 20, y: 0, w: 960, h: 540 });
  });

  it("blur area: picture pixels on screen, fractions of the picture stored; Done ends the edit", () => {
    const { container, patch, calls } = mount({ blurArea: "b" });
    expect(container.querySelector(".crop-dims")?.textContent).toBe("800 × 225");
    down(container.querySelector(".crop-rect")!, 300, 300);
    move(348, 300);
    // 48 screen px are 80 picture px: a tenth of the picture's width.
    expect(patch.blur).toHaveBeenCalledTimes(1);
    const [id, r] = patch.blur.mock.calls[0];
    expect(id).toBe("b");
    expect(r.x).toBeCloseTo(0.3, 12);
    expect([r.y, r.w, r.h]).toEqual([0.5, 0.5, 0.25]);
    fireEvent.click(screen.getByText("Done"));
    expect(calls.onDone).toHaveBeenCalledTimes(1);
  });

  it("a following loupe's area is placed by its centre and stops following", () => {
    const { container, patch } = mount({ fxArea: "loupe" });
    expect(parseFloat(container.querySelector<HTMLElement>(".focus-rule.v")!.style.left)).toBeCloseTo(20, 9);
    expect(parseFloat(container.querySelector<HTMLElement>(".focus-rule.h")!.style.top)).toBeCloseTo(30, 9);
    down(container.querySelector(".focus-overlay")!, 480, 270);
    const [id, p] = patch.fx.mock.calls[0];
    expect(id).toBe("loupe");
    expect(p.x).toBeCloseTo(0.4, 12);
    expect(p.y).toBeCloseTo(0.3, 12);
    expect(p.follow).toBe(false);
  });

  it("a zoom target: one point by focus, several as points", () => {
    const one = mount({ zoomTarget: "z1" });
    down(one.container.querySelector(".focus-overlay")!, 240, 405);
    expect(one.patch.zoom).toHaveBeenCalledWith("z1", { cx: 0.25, cy: 0.75, follow: false });
    cleanup();
    const many = mount({ zoomTarget: "z2" });
    down(many.container.querySelector(".zp-overlay")!, 480, 270);
    expect(many.patch.zoom.mock.calls[0][1].keys).toHaveLength(3);
    expect(many.calls.onZoomPoint).toHaveBeenCalledWith(1);
  });

  it("the bubble handle patches the active look", () => {
    const { container, patch } = mount({ tab: "camera" });
    frame();
    down(container.querySelector(".vp-bubble")!, 100, 100);
    move(100 + 96, 100 + 54);
    // The centre from (200, 200) to (392, 308) of a 1920 × 1080 card.
    expect(patch.look).toHaveBeenLastCalledWith({ free: true, fx: 392 / 1920, fy: 308 / 1080 });
    fireEvent.pointerUp(window);
    down(container.querySelector(".vp-corner.br")!, 0, 0);
    move(50, 0);
    expect(patch.look).toHaveBeenLastCalledWith({ size: 300 / 1080 });
  });

  it("an arrow's handle goes through the picture into its label point", () => {
    const { container, patch } = mount({ tab: "effects", selected: { kind: "fx", id: "arrow" } });
    frame();
    down(container.querySelector(".vp-fx")!, 0, 0);
    move(0, 0);
    // The centre (960, 540) of the card is the picture's centre.
    expect(patch.fx).toHaveBeenLastCalledWith("arrow", { lx: 0.5, ly: 0.5 });
  });

  it("posing the 3D camera patches the edited pose and makes the preset custom", () => {
    const { container, patch } = mount({ pose: "to", selected: { kind: "cam", id: "c" } });
    const overlay = container.querySelector(".vp-overlay")!;
    // The editor applies each update to the block as it holds it at that moment.
    let held = cam;
    patch.cam.mockImplementation((id: string, update: (b: Camera3DBlock) => Partial<Camera3DBlock>) => {
      expect(id).toBe("c");
      held = { ...held, ...update(held) };
    });
    down(overlay, 0, 0);
    move(10, 0);
    move(20, 0);
    // Two moves without a render in between: 3° and 3° more.
    expect(held.to.ry).toBeCloseTo(cam.to.ry + 6, 9);
    expect(held.preset).toBe("custom");
    move(1000, 0);
    expect(held.to).toEqual({ ...cam.to, ry: 80 });
    fireEvent.pointerUp(window);
    overlay.dispatchEvent(new WheelEvent("wheel", { deltaY: -1, cancelable: true }));
    expect(held.to.scale).toBeCloseTo(cam.to.scale + 0.04, 12);
    expect(held.from).toEqual(cam.from);
  });

  it("shows nothing while a section preview runs", () => {
    const { container } = mount({ tab: "camera", sectionPreview: true });
    expect(container.innerHTML).toBe("");
  });
});
