// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sectionDefaults } from "../../model/elements/section";
import { textOverlayDefaults } from "../../model/elements/textOverlay";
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
  style: { ...defaultStyle(), background: "video", keystrokes: { enabled: true } },
  zooms: [{ id: "z1", start: 1, end: 3, scale: 1.8, cx: 0.5, cy: 0.5, follow: true }],
  texts: [{ ...textOverlayDefaults, id: "t1", start: 1, end: 3, text: "Hi" }],
  inserts: [{ ...sectionDefaults(), id: "s1", kind: "title", at: 2, duration: 3, mode: "between" }],
};

// What each tab shows its rows for.
const chosen: Partial<Record<EditorState["tab"], EditorState["selected"]>> = {
  zoom: { kind: "zoom", id: "z1" },
  text: { kind: "text", id: "t1" },
  inserts: { kind: "insert", id: "s1" },
};

// The kit's controls that show no label of their own.
const UNLABELLED = "[role=switch], input[type=range], button.sel, button.cp-btn";

/** The text of the row's own label, without its hint. */
function rowLabel(control: Element): string | null {
  const label = control.closest(".insp-row, .sp-stack")?.querySelector(".row-label");
  if (!label) return null;
  const copy = label.cloneNode(true) as Element;
  copy.querySelectorAll(".hint-i").forEach((hint) => hint.remove());
  return copy.textContent!.trim();
}

/** Opens every closed section of the tab until none is left, so that their rows are there too. */
function openSections() {
  for (let round = 0; round < 5; round++) {
    const closed = [...document.querySelectorAll(".acc:not(.open) > .acc-head")];
    if (closed.length === 0) return;
    for (const head of closed) act(() => void fireEvent.click(head));
  }
}

describe.each([
  ["video", 6],
  ["cursor", 20],
  ["zoom", 2],
  ["camera", 20],
  ["effects", 8],
  ["text", 15],
  ["inserts", 1],
  ["audio", 3],
  ["keys", 5],
] as [EditorState["tab"], number][])("the %s tab", (tab, atLeast) => {
  it("names each switch, slider, select and colour button by its row's label", async () => {
    ed = await openFakeEditor({ project, layers: ["mic"], webcam: { startVideoSec: 0, duration: 8 } });
    ed.set((s) => ({ ...s, tab, selected: chosen[tab] ?? s.selected }));
    openSections();
    const controls = [...document.querySelectorAll(UNLABELLED)].filter((c) => rowLabel(c) !== null);
    expect(controls.length).toBeGreaterThanOrEqual(atLeast);
    for (const control of controls) {
      const label = rowLabel(control)!;
      const role = control.matches("[role=switch]") ? "switch" : control.matches("input[type=range]") ? "slider" : "button";
      const named = new RegExp(`^${label.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}( |$)`);
      const row = control.closest(".insp-row, .sp-stack") as HTMLElement;
      expect(
        within(row).queryAllByRole(role, { name: named }),
        `${control.outerHTML.slice(0, 60)} in the row "${label}"`,
      ).toContain(control);
    }
    // Opening every section of a tab renders hundreds of rows; a loaded machine takes its time.
  }, 60_000);
});

it('the shortcuts tab\'s "Show shortcuts" switch is read by that name', async () => {
  ed = await openFakeEditor({ project });
  ed.set((s) => ({ ...s, tab: "keys" }));
  expect(screen.getByRole("switch", { name: "Show shortcuts" })).toBeTruthy();
});
