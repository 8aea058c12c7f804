// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openFakeEditor, type FakeEditor } from "./fakeEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let ed: FakeEditor;
beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  ed?.close();
  vi.useRealTimers();
});

const blur = (id: string, start = 1) => ({
  id,
  start,
  end: start + 2,
  x: 0.3,
  y: 0.3,
  w: 0.4,
  h: 0.25,
  strength: 0.7,
  feather: 0.35,
});
const project = {
  blurs: [blur("b1"), blur("b2", 5)],
  pops: [{ id: "p1", start: 2, end: 4 }],
  cams: [{ id: "c1", start: 3, end: 6, preset: "tilt-in", inDur: 0.6 }],
  fx: [
    { id: "f1", kind: "callout", start: 4, end: 6, transition: 0.4 },
    { id: "f2", kind: "arrow", start: 7, end: 9 },
  ],
};

async function effectsTab(selected: string | null = null) {
  ed = await openFakeEditor({ project });
  ed.set((s) => ({ ...s, tab: "effects" }));
  if (selected) ed.select(selected);
  ed.calls.length = 0;
  return ed;
}

/** The titles of the open sections, in the tab's order. */
const openSections = () => [...document.querySelectorAll(".acc.open > .acc-head .acc-name")].map((n) => n.textContent);

describe("the effects tab's sections", () => {
  it.each([
    ["b1", ["Privacy blur"]],
    ["p1", ["Pop-out"]],
    ["c1", ["3D camera"]],
    ["f1", ["Callout"]],
    [null, []],
  ])("with %s selected opens %j alone", async (id, open) => {
    await effectsTab(id);
    expect(openSections()).toEqual(open);
  });

  it("forgets what was opened or closed once another block is selected", async () => {
    await effectsTab("b1");
    fireEvent.click(screen.getByText("Privacy blur"));
    fireEvent.click(screen.getByText("3D camera"));
    expect(ed.state().fxSections).toEqual({ blur: false, cam: true });
    expect(openSections()).toEqual(["3D camera"]);
    ed.select("b2");
    expect(ed.state().fxSections).toEqual({});
    expect(openSections()).toEqual(["Privacy blur"]);
    fireEvent.click(screen.getByText("Pop-out"));
    ed.select(null);
    expect(ed.state().fxSections).toEqual({});
    expect(openSections()).toEqual([]);
  });

  it("adding a blur from a closed section selects it and shows it open", async () => {
    await effectsTab("p1");
    fireEvent.click(screen.getByTitle("Add privacy blur"));
    const added = ed.state().blurs.at(-1)!;
    expect(ed.state().selected).toEqual({ kind: "blur", id: added.id });
    expect(ed.state().editBlur).toBe(added.id);
    expect(openSections()).toEqual(["Privacy blur"]);
    expect(ed.calls).toEqual(["stop"]);
  });
});

describe("privacy blur", () => {
  const row = (label: string) => screen.getByText(label, { selector: ".row-label" }).closest(".insp-row") as HTMLElement;

  it("says how to reach a blur when none is selected", async () => {
    await effectsTab();
    fireEvent.click(screen.getByText("Privacy blur"));
    expect(screen.getByText("Select a blur on the timeline.")).toBeTruthy();
    ed.set((s) => ({ ...s, blurs: [] }));
    expect(screen.getByText("Press + to add one at the playhead.")).toBeTruthy();
  });

  it.each([
    ["Strength", ["0.2", "1", "0.05"], "70", "0.45", { strength: 0.45 }],
    ["Feather", ["0", "1", "0.05"], "35", "1", { feather: 1 }],
  ] as const)("%s", async (label, range, shown, typed, patch) => {
    await effectsTab("b1");
    const input = row(label).querySelector("input")!;
    expect([input.min, input.max, input.step]).toEqual(range);
    expect(row(label).querySelector(".val")!.textContent).toBe(shown);
    fireEvent.change(input, { target: { value: typed } });
    expect(ed.state().blurs[0]).toMatchObject(patch);
    expect(ed.state().blurs[1]).toEqual(blur("b2", 5));
  });

  it("edits its area alone, stopping playback, and Done ends it", async () => {
    await effectsTab("b1");
    ed.set((s) => ({ ...s, editPose: "from" }));
    fireEvent.click(screen.getByRole("button", { name: "Edit area" }));
    expect(ed.state()).toMatchObject({ editBlur: "b1", editPose: null });
    expect(ed.calls).toEqual(["clearEditModes", "stop"]);
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(ed.state().editBlur).toBeNull();
  });

  it("Remove blur removes it, ends its area edit and clears the selection", async () => {
    await effectsTab("b1");
    fireEvent.click(screen.getByRole("button", { name: "Edit area" }));
    fireEvent.click(screen.getByRole("button", { name: "Remove blur" }));
    expect(ed.state().blurs.map((b) => b.id)).toEqual(["b2"]);
    expect(ed.state()).toMatchObject({ editBlur: null, selected: null });
    expect(ed.calls.at(-1)).toBe("select null");
  });
});

describe("the hosted panels", () => {
  it("a 3D pose is edited at its own end of the move", async () => {
    await effectsTab("c1");
    fireEvent.click(screen.getByRole("button", { name: "End pose" }));
    expect(ed.state().editPose).toBe("to");
    fireEvent.click(screen.getByRole("button", { name: "Start pose" }));
    expect(ed.state().editPose).toBe("from");
    fireEvent.click(screen.getByRole("button", { name: "Play move" }));
    expect(ed.calls).toEqual(["clearEditModes", "seek 5.95", "clearEditModes", "seek 3.05", "seek 2.4", "play"]);
  });

  it("an effect's preview ends the edit modes and plays from before its entrance", async () => {
    await effectsTab("f1");
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    expect(ed.calls).toEqual(["clearEditModes", "seek 3.6", "play"]);
  });

  it("the pop-out's region is drawn alone and its removal clears the selection", async () => {
    await effectsTab("p1");
    fireEvent.click(screen.getByRole("button", { name: "Draw region" }));
    expect(ed.state().editPop).toBe("p1");
    expect(ed.calls).toEqual(["clearEditModes", "stop"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove pop-out" }));
    expect(ed.state()).toMatchObject({ pops: [], editPop: null, selected: null });
  });
});
