// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Clip } from "../../model/elements/clip";
import { ClipMenu, StudioClipMenu, type ClipMenuProps } from "./ClipMenu";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function mount(over: Partial<ClipMenuProps> = {}) {
  const calls = { onCut: vi.fn(), onSpeed: vi.fn(), onDelete: vi.fn(), onClose: vi.fn() };
  function Harness() {
    const [speed, setSpeed] = useState(over.speed ?? 1);
    return (
      <>
        <button type="button" data-testid="outside" onPointerDown={() => order.push("outside")} />
        <ClipMenu
          at={{ x: 50, y: 60 }}
          srcLength={10}
          canCut
          canDelete
          {...calls}
          {...over}
          speed={speed}
          onSpeed={(v) => {
            calls.onSpeed(v);
            setSpeed(v);
          }}
        />
      </>
    );
  }
  const order: string[] = [];
  calls.onClose.mockImplementation(() => order.push("close"));
  const view = render(<Harness />);
  return { ...view, calls, order };
}

const menu = () => document.querySelector<HTMLElement>(".clip-menu")!;

describe("ClipMenu", () => {
  it("a speed of 2 on a 10 s clip reads 00:10.0 → 00:05.0, and Reset returns it to 1", () => {
    const { calls } = mount();
    expect(screen.queryByText("Reset")).toBeNull();
    expect(document.querySelector(".cm-badge")?.className).toBe("cm-badge none");
    fireEvent.click(screen.getByText("2×"));
    expect(calls.onSpeed).toHaveBeenLastCalledWith(2);
    expect(document.querySelector(".cm-length")?.textContent).toBe("00:10.0 → 00:05.0");
    expect(document.querySelector(".cm-badge")?.className).toBe("cm-badge fast");
    expect(screen.getByRole("button", { name: "2×" }).className).toBe("cm-chip active");
    fireEvent.click(screen.getByText("Reset"));
    expect(calls.onSpeed).toHaveBeenLastCalledWith(1);
    expect(document.querySelector(".cm-length")?.textContent).toBe("00:10.0 → 00:10.0");
    // Speed choices keep the menu open.
    expect(calls.onClose).not.toHaveBeenCalled();
  });

  it("the slider sets a speed and the badge marks it slow", () => {
    const { calls } = mount();
    fireEvent.change(screen.getByLabelText("Speed"), { target: { value: "0.45" } });
    expect(calls.onSpeed).toHaveBeenLastCalledWith(0.45);
    expect(document.querySelector(".cm-badge")?.textContent).toBe("0.45×");
    expect(document.querySelector(".cm-badge")?.className).toBe("cm-badge slow");
  });

  it("cuts and deletes, then closes; disabled with their reasons", () => {
    const { calls } = mount();
    fireEvent.click(screen.getByText("Cut at playhead"));
    expect(calls.onCut).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByText("Delete section"));
    expect(calls.onDelete).toHaveBeenCalledTimes(1);
    expect(calls.onClose).toHaveBeenCalledTimes(2);
    cleanup();
    mount({ canCut: false, canDelete: false });
    const cut = screen.getByText("Cut at playhead") as HTMLButtonElement;
    const del = screen.getByText("Delete section") as HTMLButtonElement;
    expect([cut.disabled, cut.title]).toEqual([true, "Move the playhead inside this section first"]);
    expect([del.disabled, del.title]).toEqual([true, "The last remaining section can't be removed"]);
  });

  it("closes on an outside pointer down before the element's own handler runs", () => {
    const { order, calls } = mount();
    fireEvent.pointerDown(screen.getByText("1.5×"));
    expect(calls.onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(screen.getByTestId("outside"));
    expect(order).toEqual(["close", "outside"]);
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["the window losing focus", () => fireEvent.blur(window)],
  ])("closes on %s", (_n, act) => {
    const { calls } = mount();
    fireEvent.keyDown(window, { key: "Enter" });
    expect(calls.onClose).not.toHaveBeenCalled();
    act();
    expect(calls.onClose).toHaveBeenCalledTimes(1);
  });

  it("suppresses its own context menu and stops listening once closed", () => {
    const { calls, unmount } = mount();
    expect(fireEvent.contextMenu(menu())).toBe(false);
    unmount();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.pointerDown(document.body);
    expect(calls.onClose).not.toHaveBeenCalled();
  });

  it.each([
    ["20 px above the bottom opens upwards", { x: 100, y: 748 }, { left: "100px", top: "448px" }],
    ["near the right edge stays 8 px inside", { x: 1000, y: 100 }, { left: `${1024 - 240 - 8}px`, top: "100px" }],
  ])("%s", (_n, at, style) => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ width: 240, height: 300 } as DOMRect);
    Object.assign(window, { innerWidth: 1024, innerHeight: 768 });
    mount({ at });
    expect(menu().style).toMatchObject(style);
  });
});

describe("StudioClipMenu", () => {
  const clips: Clip[] = [
    { id: "a", start: 0, end: 10, speed: 1 },
    { id: "b", start: 10, end: 14, speed: 2 },
  ];

  it.each([
    [5, true],
    [10.1, false],
    [0.2, false],
    [9.7, true],
  ])("at a playhead of %s s the cut is %s", (playhead, enabled) => {
    render(
      <StudioClipMenu
        menu={{ clipId: "a", x: 0, y: 0 }}
        clips={clips}
        playhead={playhead}
        onCut={vi.fn()}
        onSpeed={vi.fn()}
        onDelete={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    expect((screen.getByText("Cut at playhead") as HTMLButtonElement).disabled).toBe(!enabled);
  });

  it("opens for its clip and closes when that clip is gone", () => {
    const onSpeed = vi.fn();
    const onDelete = vi.fn();
    const onClose = vi.fn();
    const props = { menu: { clipId: "b", x: 0, y: 0 }, playhead: 0, onCut: vi.fn(), onSpeed, onDelete, onClose };
    const { rerender } = render(<StudioClipMenu {...props} clips={clips} />);
    expect(document.querySelector(".cm-length")?.textContent).toBe("00:04.0 → 00:02.0");
    fireEvent.click(screen.getByText("4×"));
    expect(onSpeed).toHaveBeenCalledWith("b", 4);
    fireEvent.click(screen.getByText("Delete section"));
    expect(onDelete).toHaveBeenCalledWith("b");
    onClose.mockClear();
    act(() => rerender(<StudioClipMenu {...props} clips={[clips[0]]} />));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".clip-menu")).toBeNull();
    // One clip left: it cannot be deleted.
    rerender(<StudioClipMenu {...props} menu={{ clipId: "a", x: 0, y: 0 }} clips={[clips[0]]} />);
    expect((screen.getByText("Delete section") as HTMLButtonElement).disabled).toBe(true);
  });
});
