// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MonRect } from "../bridge/types";
import { RecordingBorder, handleFromQuery, type BorderDeps } from "./RecordingBorder";
import type { ShapePiece } from "../base/windowShape";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// A followed window whose rectangle the test sets; null means it cannot be found.
function fakeDeps() {
  const state = { rect: { x: 10, y: 20, width: 300, height: 200 } as MonRect | null, compositing: true };
  let pausedHandler: (paused: boolean) => void = () => undefined;
  let tellCompositing: (active: boolean) => void = () => undefined;
  const deps = {
    exclude: vi.fn(async () => undefined),
    readRect: vi.fn(async (_hwnd: number) => {
      if (!state.rect) throw "window not found";
      return { ...state.rect };
    }),
    place: vi.fn(async (_rect: MonRect) => undefined),
    listenPaused: vi.fn(async (handler: (paused: boolean) => void) => {
      pausedHandler = handler;
      return () => (pausedHandler = () => undefined);
    }),
    shape: vi.fn(async (_pieces: ShapePiece[]) => undefined),
    compositing: {
      read: async () => state.compositing,
      listen: async (handler: (active: boolean) => void) => {
        tellCompositing = handler;
        return () => (tellCompositing = () => undefined);
      },
    },
  } satisfies BorderDeps;
  return {
    state,
    deps,
    pause: (value: boolean) => act(() => pausedHandler(value)),
    setCompositing: (value: boolean) => act(() => tellCompositing(value)),
  };
}

const tick = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const border = () => screen.getByTestId("recborder");

describe("handleFromQuery", () => {
  it.each([
    ["?hwnd=4242", 4242],
    ["?hwnd=0", null],
    ["", null],
    ["?hwnd=abc", null],
    ["?hwnd=-3", null],
  ])("%j gives %s", (search, handle) => {
    expect(handleFromQuery(search)).toBe(handle);
  });
});

describe("RecordingBorder", () => {
  it("excludes itself at 0, 120 and 500 ms, ignoring failures", async () => {
    const { deps } = fakeDeps();
    deps.exclude.mockRejectedValue("not ready");
    render(<RecordingBorder hwnd={null} deps={deps} />);
    const calls: number[] = [];
    for (const stepMs of [0, 119, 1, 379, 1, 2000]) {
      await tick(stepMs);
      calls.push(deps.exclude.mock.calls.length);
    }
    expect(calls).toEqual([1, 1, 2, 2, 3, 3]);
  });

  it("without a handle never reads a window", async () => {
    const { deps } = fakeDeps();
    render(<RecordingBorder hwnd={null} deps={deps} />);
    await tick(1000);
    expect(deps.readRect).not.toHaveBeenCalled();
    expect(deps.place).not.toHaveBeenCalled();
  });

  it("places itself only when the window's rectangle changes", async () => {
    const { state, deps } = fakeDeps();
    render(<RecordingBorder hwnd={77} deps={deps} />);
    await tick(0);
    expect(deps.readRect).toHaveBeenCalledWith(77);
    expect(deps.place.mock.calls).toEqual([[{ x: 10, y: 20, width: 300, height: 200 }]]);
    await tick(750);
    expect(deps.readRect).toHaveBeenCalledTimes(4);
    expect(deps.place).toHaveBeenCalledTimes(1);
    state.rect = { x: 10, y: 20, width: 300, height: 201 };
    await tick(250);
    expect(deps.place).toHaveBeenLastCalledWith({ x: 10, y: 20, width: 300, height: 201 });
    expect(deps.place).toHaveBeenCalledTimes(2);
  });

  it("tries a move that failed again at the next poll, until it succeeds", async () => {
    const { deps } = fakeDeps();
    deps.place.mockRejectedValueOnce("window:set_position failed").mockRejectedValueOnce("window:set_size failed");
    render(<RecordingBorder hwnd={77} deps={deps} />);
    const moves: number[] = [];
    for (const stepMs of [0, 250, 250, 250, 250]) {
      await tick(stepMs);
      moves.push(deps.place.mock.calls.length);
    }
    expect(moves).toEqual([1, 2, 3, 3, 3]);
    expect(new Set(deps.place.mock.calls.map(([rect]) => JSON.stringify(rect)))).toEqual(
      new Set([JSON.stringify({ x: 10, y: 20, width: 300, height: 200 })]),
    );
  });

  it("starts no poll while the last one still waits for its move", async () => {
    const { deps } = fakeDeps();
    let finish: () => void = () => undefined;
    deps.place.mockImplementationOnce(() => new Promise<undefined>((resolve) => (finish = () => resolve(undefined))));
    render(<RecordingBorder hwnd={77} deps={deps} />);
    await tick(1000);
    expect([deps.readRect.mock.calls.length, deps.place.mock.calls.length]).toEqual([1, 1]);
    finish();
    await tick(250);
    expect([deps.readRect.mock.calls.length, deps.place.mock.calls.length]).toEqual([2, 1]);
  });

  it("dims while the window is lost and recovers when it is back", async () => {
    const { state, deps } = fakeDeps();
    render(<RecordingBorder hwnd={77} deps={deps} />);
    await tick(0);
    expect(border().classList.contains("rb-lost")).toBe(false);
    state.rect = null;
    await tick(250);
    expect(border().classList.contains("rb-lost")).toBe(true);
    await tick(500);
    expect(border().classList.contains("rb-lost")).toBe(true);
    state.rect = { x: 50, y: 60, width: 1, height: 1 };
    await tick(250);
    expect(border().classList.contains("rb-lost")).toBe(false);
    expect(deps.place).toHaveBeenLastCalledWith({ x: 50, y: 60, width: 1, height: 1 });
  });

  it("stops polling when it unmounts", async () => {
    const { deps } = fakeDeps();
    const view = render(<RecordingBorder hwnd={77} deps={deps} />);
    await tick(0);
    view.unmount();
    const reads = deps.readRect.mock.calls.length;
    await tick(2000);
    expect(deps.readRect).toHaveBeenCalledTimes(reads);
  });

  it("follows the paused event", async () => {
    const { deps, pause } = fakeDeps();
    render(<RecordingBorder hwnd={null} deps={deps} />);
    await tick(0);
    expect(border().classList.contains("rb-paused")).toBe(false);
    pause(true);
    expect(border().classList.contains("rb-paused")).toBe(true);
    pause(false);
    expect(border().classList.contains("rb-paused")).toBe(false);
  });

  describe("window shape", () => {
    const covers = (pieces: ShapePiece[], x: number, y: number) =>
      pieces.some((p) => x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height);
    const resizeTo = (width: number, height: number) =>
      act(() => {
        Object.assign(window, { innerWidth: width, innerHeight: height });
        window.dispatchEvent(new Event("resize"));
      });

    it("cuts its window to the lines at once and again at each new size", () => {
      resizeTo(1024, 768);
      const { deps } = fakeDeps();
      render(<RecordingBorder hwnd={null} deps={deps} />);
      expect(deps.shape).toHaveBeenCalledTimes(1);
      const ring = deps.shape.mock.calls[0]![0];
      expect(covers(ring, 512, 384)).toBe(false);
      expect(covers(ring, 500, 2)).toBe(true);
      expect(covers(ring, 1021, 700)).toBe(true);

      resizeTo(1024, 768);
      expect(deps.shape).toHaveBeenCalledTimes(1);
      resizeTo(400, 300);
      expect(deps.shape).toHaveBeenCalledTimes(2);
      const moved = deps.shape.mock.calls[1]![0];
      expect(covers(moved, 397, 150)).toBe(true);
      expect(covers(moved, 1021, 700)).toBe(false);
    });

    it("fills both pixels of its brackets while no compositor runs", async () => {
      const { state, deps, setCompositing } = fakeDeps();
      state.compositing = false;
      render(<RecordingBorder hwnd={null} deps={deps} />);
      await tick(0);
      expect(border().className).toBe("recborder rb-solid");
      setCompositing(true);
      expect(border().className).toBe("recborder");
    });

    it("keeps working when the shape is refused", async () => {
      const { deps } = fakeDeps();
      deps.shape.mockRejectedValue("no such window");
      render(<RecordingBorder hwnd={null} deps={deps} />);
      await tick(0);
      expect(border().className).toBe("recborder");
    });
  });
});
