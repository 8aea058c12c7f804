// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CountdownView, UNKNOWN_DESKTOP_MS } from "./CountdownView";
import type { CompositingSource } from "../bridge/compositing";

// A desktop whose compositor the test starts and stops.
function desktop(active: boolean) {
  let tell: (value: boolean) => void = () => undefined;
  const source: CompositingSource = {
    read: async () => active,
    listen: async (handler) => {
      tell = handler;
      return () => (tell = () => undefined);
    },
  };
  return { source, set: (value: boolean) => act(() => tell(value)) };
}

// The page's frames, drawn when the test says so.
function drawnFrames() {
  let waiting: Array<() => void> = [];
  return {
    wait: () => new Promise<void>((resolve) => waiting.push(resolve)),
    draw: () =>
      act(async () => {
        const now = waiting;
        waiting = [];
        now.forEach((resolve) => resolve());
        await vi.advanceTimersByTimeAsync(0);
      }),
  };
}
const never = () => new Promise<void>(() => undefined);

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shown = () => screen.getByTestId("countdown").textContent;

describe("CountdownView", () => {
  it("shows 3, 2, 1 for a second each and closes its window at 3 s", () => {
    const closeWindow = vi.fn(async () => undefined);
    render(<CountdownView closeWindow={closeWindow} />);
    const steps: Array<[number, string]> = [
      [999, "3"],
      [1, "2"],
      [999, "2"],
      [1, "1"],
      [999, "1"],
    ];
    expect(shown()).toBe("3");
    for (const [stepMs, number] of steps) {
      act(() => vi.advanceTimersByTime(stepMs));
      expect(shown()).toBe(number);
    }
    expect(closeWindow).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toBe("");
    expect(closeWindow).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(5000));
    expect(closeWindow).toHaveBeenCalledTimes(1);
  });

  it("stops counting when it unmounts", () => {
    const closeWindow = vi.fn(async () => undefined);
    const view = render(<CountdownView closeWindow={closeWindow} />);
    view.unmount();
    act(() => vi.advanceTimersByTime(5000));
    expect(closeWindow).not.toHaveBeenCalled();
  });

  it("without a compositor shows the number on a disc and reveals the window cut to it once drawn, until one starts", async () => {
    Object.assign(window, { innerWidth: 540, innerHeight: 540 });
    const { source, set } = desktop(false);
    const shapeWindow = vi.fn(async () => undefined);
    const frames = drawnFrames();
    render(
      <CountdownView
        closeWindow={async () => undefined}
        compositing={source}
        shapeWindow={shapeWindow}
        afterDrawn={frames.wait}
      />,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByTestId("countdown").className).toBe("countdown countdown-solid");
    // Not before the disc has been drawn.
    expect(shapeWindow).not.toHaveBeenCalled();
    await frames.draw();
    expect(shapeWindow.mock.calls).toEqual([[[{ x: 0, y: 0, width: 540, height: 540, round: true }]]]);
    // Sized by the launcher after the page mounted.
    act(() => {
      Object.assign(window, { innerWidth: 300, innerHeight: 300 });
      window.dispatchEvent(new Event("resize"));
    });
    expect(shapeWindow.mock.calls.at(-1)).toEqual([[{ x: 0, y: 0, width: 300, height: 300, round: true }]]);
    set(true);
    expect(screen.getByTestId("countdown").className).toBe("countdown");
    await frames.draw();
    expect(shapeWindow.mock.calls.at(-1)).toEqual([null]);
  });

  it("with a compositor stays clear and reveals the window whole once drawn", async () => {
    const shapeWindow = vi.fn(async () => undefined);
    const frames = drawnFrames();
    render(
      <CountdownView
        closeWindow={async () => undefined}
        compositing={desktop(true).source}
        shapeWindow={shapeWindow}
        afterDrawn={frames.wait}
      />,
    );
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByTestId("countdown").className).toBe("countdown");
    expect(shapeWindow).not.toHaveBeenCalled();
    await frames.draw();
    expect(shapeWindow.mock.calls).toEqual([[null]]);
  });

  it("reveals the window whole after a while when the program cannot tell whether a compositor runs", async () => {
    const shapeWindow = vi.fn(async () => undefined);
    const unknown: CompositingSource = {
      read: () => Promise.reject(new Error("no desktop")),
      listen: async () => () => undefined,
    };
    render(
      <CountdownView closeWindow={async () => undefined} compositing={unknown} shapeWindow={shapeWindow} afterDrawn={never} />,
    );
    await act(() => vi.advanceTimersByTimeAsync(UNKNOWN_DESKTOP_MS - 1));
    expect(shapeWindow).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(shapeWindow.mock.calls).toEqual([[null]]);
  });
});
