// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CountdownView } from "./CountdownView";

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
});
