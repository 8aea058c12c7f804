// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Region } from "../bridge/types";
import { RegionPicker, stillFromQuery } from "./RegionPicker";
import { physicalRegion } from "./region";

afterEach(cleanup);

describe("physicalRegion", () => {
  it.each([
    ["top-left to bottom-right", { x0: 10, y0: 20, x1: 210, y1: 120 }, 1, { x: 10, y: 20, width: 200, height: 100 }],
    ["bottom-right to top-left", { x0: 210, y0: 120, x1: 10, y1: 20 }, 1, { x: 10, y: 20, width: 200, height: 100 }],
    ["150 % scale", { x0: 0, y0: 0, x1: 200, y1: 100 }, 1.5, { x: 0, y: 0, width: 300, height: 150 }],
    ["rounded", { x0: 1, y0: 1, x1: 2, y1: 2 }, 1.25, { x: 1, y: 1, width: 1, height: 1 }],
  ])("%s", (_name, drag, ratio, region) => {
    expect(physicalRegion(drag, ratio)).toEqual(region);
  });
});

function mount(ratio = 1) {
  const sent: Array<Region | null> = [];
  const order: string[] = [];
  let release: () => void = () => undefined;
  const sendRegion = vi.fn((region: Region | null) => {
    sent.push(region);
    order.push("emit");
    return new Promise<void>((resolve) => (release = resolve));
  });
  const closeWindow = vi.fn(async () => void order.push("close"));
  render(<RegionPicker ratio={ratio} sendRegion={sendRegion} closeWindow={closeWindow} />);
  return { sent, order, sendRegion, closeWindow, release: () => release() };
}

// jsdom's pointer events carry no coordinates, so the mouse fields are given on a plain event.
function pointer(type: "pointerDown" | "pointerMove" | "pointerUp", x: number, y: number) {
  fireEvent[type](screen.getByTestId("picker"), { clientX: x, clientY: y });
}

describe("RegionPicker", () => {
  it("shows the hint until a drag starts, then the size in physical pixels", () => {
    mount(1.5);
    expect(screen.getByText("Drag to select an area — Esc to cancel")).toBeTruthy();
    pointer("pointerDown", 300, 200);
    pointer("pointerMove", 100, 100);
    expect(screen.queryByText("Drag to select an area — Esc to cancel")).toBeNull();
    expect(screen.getByText("300 × 150")).toBeTruthy();
  });

  it("sends the reversed drag at 150 % scale and closes only after the emit", async () => {
    const picker = mount(1.5);
    pointer("pointerDown", 300, 200);
    pointer("pointerMove", 150, 150);
    pointer("pointerUp", 100, 100);
    expect(picker.sent).toEqual([{ x: 150, y: 150, width: 300, height: 150 }]);
    await act(async () => undefined);
    expect(picker.closeWindow).not.toHaveBeenCalled();
    await act(async () => picker.release());
    expect(picker.order).toEqual(["emit", "close"]);
  });

  it("moves without a press do nothing", () => {
    const picker = mount();
    pointer("pointerMove", 50, 50);
    pointer("pointerUp", 60, 60);
    expect(picker.sendRegion).not.toHaveBeenCalled();
    expect(screen.getByText("Drag to select an area — Esc to cancel")).toBeTruthy();
  });

  it("a click without movement sends a 0 × 0 region", () => {
    const picker = mount();
    pointer("pointerDown", 40, 30);
    pointer("pointerUp", 40, 30);
    expect(picker.sent).toEqual([{ x: 40, y: 30, width: 0, height: 0 }]);
  });

  it("Escape before a drag sends null once and closes", async () => {
    const picker = mount();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.keyDown(window, { key: "Escape" });
    await act(async () => picker.release());
    expect(picker.sent).toEqual([null]);
    expect(picker.closeWindow).toHaveBeenCalledTimes(1);
  });

  it("a failed emit still closes the window", async () => {
    const closeWindow = vi.fn(async () => undefined);
    render(<RegionPicker ratio={1} sendRegion={() => Promise.reject(new Error("gone"))} closeWindow={closeWindow} />);
    fireEvent.keyDown(window, { key: "Escape" });
    await act(async () => undefined);
    expect(closeWindow).toHaveBeenCalledTimes(1);
  });
});

describe("the still of the screen", () => {
  it.each([
    ["?still=" + encodeURIComponent("blob:http://127.0.0.1:7420/5f0c-77aa"), "blob:http://127.0.0.1:7420/5f0c-77aa"],
    ["", null],
    ["?still=" + encodeURIComponent("https://example.com/a.png"), null],
    ["?still=" + encodeURIComponent('blob:x") , url("https://example.com/a.png'), null],
  ])("%s gives %s", (search, still) => {
    expect(stillFromQuery(search)).toBe(still);
  });

  it("lies under the tint, and a drag over it still gives the region", () => {
    const sendRegion = vi.fn(async () => undefined);
    render(
      <RegionPicker
        ratio={1}
        still="blob:http://127.0.0.1:7420/5f0c"
        sendRegion={sendRegion}
        closeWindow={async () => undefined}
        revealWindow={async () => undefined}
      />,
    );
    const picker = screen.getByTestId("picker");
    expect(picker.className).toBe("picker picker-still");
    const [image, tint] = [...picker.children];
    expect(image.getAttribute("src")).toBe("blob:http://127.0.0.1:7420/5f0c");
    expect(tint.className).toBe("picker-tint");
    pointer("pointerDown", 10, 20);
    pointer("pointerMove", 110, 70);
    pointer("pointerUp", 110, 70);
    expect(sendRegion).toHaveBeenCalledWith({ x: 10, y: 20, width: 100, height: 50 });
  });
});

describe("revealing the window", () => {
  // Frames drawn when the test says so; the still decodes when it says so.
  function reveal(still: string | null) {
    const revealWindow = vi.fn(async () => undefined);
    let draw: () => void = () => undefined;
    const afterDrawn = () => new Promise<void>((resolve) => (draw = resolve));
    render(
      <RegionPicker
        still={still}
        sendRegion={async () => undefined}
        closeWindow={async () => undefined}
        revealWindow={revealWindow}
        afterDrawn={afterDrawn}
      />,
    );
    return { revealWindow, draw: () => act(async () => draw()) };
  }
  const image = () => screen.getByTestId("picker").querySelector("img")!;

  it("without a still, whole once the picker has drawn", async () => {
    const picker = reveal(null);
    await act(async () => undefined);
    expect(picker.revealWindow).not.toHaveBeenCalled();
    await picker.draw();
    expect(picker.revealWindow.mock.calls).toEqual([[null]]);
  });

  it("with a still, only once it is decoded and drawn", async () => {
    let decoded: () => void = () => undefined;
    const decode = vi.fn(() => new Promise<void>((resolve) => (decoded = resolve)));
    const picker = reveal("blob:http://127.0.0.1:7420/5f0c");
    Object.assign(image(), { decode });
    await picker.draw();
    fireEvent.load(image());
    await picker.draw();
    expect(decode).toHaveBeenCalledTimes(1);
    expect(picker.revealWindow).not.toHaveBeenCalled();
    await act(async () => decoded());
    expect(picker.revealWindow).not.toHaveBeenCalled();
    await picker.draw();
    expect(picker.revealWindow.mock.calls).toEqual([[null]]);
  });

  it.each([
    ["fails to load", () => fireEvent.error(image())],
    [
      "fails to decode",
      () => {
        Object.assign(image(), { decode: () => Promise.reject(new Error("EncodingError")) });
        fireEvent.load(image());
      },
    ],
  ])("with a still that %s, all the same: the user can still drag or cancel", async (_case, fault) => {
    const picker = reveal("blob:http://127.0.0.1:7420/5f0c");
    await act(async () => fault());
    await picker.draw();
    expect(picker.revealWindow.mock.calls).toEqual([[null]]);
  });
});
