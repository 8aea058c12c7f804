// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultStyle } from "../../model/style";
import type { EditorState } from "../editor/state";
import { openFakeEditor, type FakeEditor } from "./fakeEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let ed: FakeEditor;
beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  ed?.close();
  vi.useRealTimers();
});

const project = {
  style: { ...defaultStyle(), background: "video", bgZoom: 1.35, keystrokes: { enabled: true, size: 0.055, offsetX: -0.05 } },
  zooms: [{ id: "z1", start: 1, end: 3, scale: 1.8, cx: 0.5, cy: 0.5, follow: true }],
};

// One row per value format: where it lives, its range and step, what it shows, what a move stores.
describe.each([
  ["zoom", "Level", ["1.2", "4", "0.1"], "1.8×", "2.5", (s: EditorState) => s.zooms[0].scale, 2.5],
  ["zoom", "Shutter", ["0", "1", "0.05"], "0", "0.35", (s: EditorState) => s.style.zoomBlur, 0.35],
  ["video", "Zoom", ["1", "2", "0.05"], "1.35×", "1.7", (s: EditorState) => s.style.bgZoom, 1.7],
  ["video", "Corners", ["0", "48", "1"], "16", "30", (s: EditorState) => s.style.radius, 30],
  ["video", "Dim", ["0", "0.85", "0.05"], "15", "0.5", (s: EditorState) => s.style.bgDim, 0.5],
  ["keys", "Size", ["0.03", "0.12", "0.005"], "5.5", "0.1", (s: EditorState) => s.style.keystrokes.size, 0.1],
  ["keys", "Hold", ["0.6", "4", "0.1"], "1.8s", "2.5", (s: EditorState) => s.style.keystrokes.duration, 2.5],
  ["keys", "Nudge X", ["-0.4", "0.4", "0.01"], "-5", "0.12", (s: EditorState) => s.style.keystrokes.offsetX, 0.12],
] as const)("on the %s tab, %s", (tab, label, range, shown, typed, read, stored) => {
  it("has its range and shown value and stores a move", async () => {
    ed = await openFakeEditor({ project });
    ed.set((s) => ({ ...s, tab }));
    if (tab === "zoom") ed.select("z1");
    if (label === "Shutter") fireEvent.click(screen.getByText("Motion blur"));
    const row = screen.getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
    const input = row.querySelector("input[type=range]") as HTMLInputElement;
    expect([input.min, input.max, input.step]).toEqual(range);
    expect(row.querySelector(".val")!.textContent).toBe(shown);
    const before = JSON.stringify({ ...ed.state(), history: null, saveStatus: null });
    fireEvent.change(input, { target: { value: typed } });
    expect(read(ed.state())).toBe(stored);
    // Nothing else of the project moved.
    const after = JSON.parse(JSON.stringify({ ...ed.state(), history: null, saveStatus: null }));
    const expected = JSON.parse(before);
    expect(Object.keys(after).filter((k) => JSON.stringify(after[k]) !== JSON.stringify(expected[k]))).toEqual([
      tab === "zoom" && label === "Level" ? "zooms" : "style",
    ]);
  });
});
