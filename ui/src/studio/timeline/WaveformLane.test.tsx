// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { recordingContext } from "../../testing/recordingContext";
import { WaveformLane } from "./WaveformLane";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function drawn(lane: { peaks: number[]; enabled: boolean; color: string }) {
  const rec = recordingContext(800, 36);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(rec.ctx as never);
  const view = render(<WaveformLane lane={lane} />);
  return { rec, view };
}

it("draws one centred bar per peak over 800 × 36, at least 1.5 px tall", () => {
  const { rec } = drawn({ peaks: [1, 0, 0.5, 0.25], enabled: true, color: "#1d9e6f" });
  expect(rec.calls.filter((c) => c.name === "fillStyle=").map((c) => c.args[0])).toEqual(["#1d9e6f"]);
  const round = (v: unknown) => Math.round((v as number) * 1e6) / 1e6;
  expect(rec.calls.filter((c) => c.name === "fillRect").map((c) => c.args.map(round))).toEqual([
    [0, 1.44, 199.5, 33.12],
    [200, 17.25, 199.5, 1.5],
    [400, 9.72, 199.5, 16.56],
    [600, 13.86, 199.5, 8.28],
  ]);
  expect(rec.names()[0]).toBe("clearRect");
});

it("greys a disabled lane and redraws when the flag changes", () => {
  const { rec, view } = drawn({ peaks: new Array(1600).fill(0.1), enabled: false, color: "#1d9e6f" });
  expect(rec.calls.find((c) => c.name === "fillStyle=")?.args[0]).toBe("rgba(255,255,255,0.12)");
  // Bars never thinner than a pixel.
  expect(rec.calls.find((c) => c.name === "fillRect")?.args[2]).toBe(1);
  view.rerender(<WaveformLane lane={{ peaks: [0.1], enabled: true, color: "#1d9e6f" }} />);
  expect(rec.calls.filter((c) => c.name === "clearRect")).toHaveLength(2);
});
