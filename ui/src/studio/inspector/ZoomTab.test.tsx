// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ZoomKey } from "../../model/elements/zoom";
import { openFakeEditor, type FakeEditor } from "./fakeEditor";
import { zoomTarget } from "./ZoomTab";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let ed: FakeEditor;
beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  ed?.close();
  vi.useRealTimers();
});

const keys = (n: number): ZoomKey[] => Array.from({ length: n }, (_, i) => ({ t: i / (n - 1), cx: 0.5, cy: 0.5, scale: 2 }));
const zoom = (id: string, start: number, end: number, more: Record<string, unknown> = {}) => ({
  id,
  start,
  end,
  scale: 2,
  cx: 0.4,
  cy: 0.6,
  follow: false,
  ...more,
});

async function zoomTab(zooms: unknown[], selected: string | null = null) {
  ed = await openFakeEditor({ project: { zooms } });
  ed.set((s) => ({ ...s, tab: "zoom" }));
  if (selected) ed.select(selected);
  ed.calls.length = 0;
  return ed;
}

const pressed = (name: string) => screen.getByRole("button", { name }).getAttribute("aria-pressed");
const z = (id: string) => ed.state().zooms.find((x) => x.id === id);

describe("the zoom's target", () => {
  it.each([
    ["two points", { keys: keys(2), follow: true }, "points", "Points"],
    ["following the pointer", { follow: true }, "follow", "Cursor"],
    ["a truthy stored follow", { follow: 1 }, "follow", "Cursor"],
    ["neither", { follow: false }, "fixed", "Point"],
  ])("with %s it reads as its own", async (_, more, target, label) => {
    expect(zoomTarget(zoom("a", 0, 1, more) as never)).toBe(target);
    await zoomTab([zoom("z1", 1, 3, more)], "z1");
    expect(pressed(label)).toBe("true");
  });

  it("Cursor removes the points and ends placing them", async () => {
    await zoomTab([zoom("z1", 1, 3, { keys: keys(3) })], "z1");
    ed.set((s) => ({ ...s, editZoom: { id: "z1", point: 2 } }));
    fireEvent.click(screen.getByRole("button", { name: "Cursor" }));
    expect(z("z1")).not.toHaveProperty("keys");
    expect(z("z1")!.follow).toBe(true);
    expect(ed.state().editZoom).toBeNull();
    expect(pressed("Cursor")).toBe("true");
  });

  it("Point removes the points, holds still and starts placing", async () => {
    await zoomTab([zoom("z1", 1, 3, { keys: keys(3), follow: true })], "z1");
    fireEvent.click(screen.getByRole("button", { name: "Point" }));
    expect(z("z1")).not.toHaveProperty("keys");
    expect(z("z1")!.follow).toBe(false);
    expect(ed.state().editZoom).toEqual({ id: "z1", point: 0 });
    expect(ed.calls).toEqual(["stop"]);
    expect(screen.getByRole("button", { name: "Done" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(ed.state().editZoom).toBeNull();
    expect(screen.getByRole("button", { name: "Move target" })).toBeTruthy();
  });

  it("Points turns a single target into two points, the second being placed", async () => {
    await zoomTab([zoom("z1", 1, 3, { follow: true })], "z1");
    fireEvent.click(screen.getByRole("button", { name: "Points" }));
    expect(z("z1")!.keys!.map((k) => [k.t, k.cx])).toEqual([
      [0, 0.4],
      [1, 0.65],
    ]);
    expect(ed.state().editZoom).toEqual({ id: "z1", point: 1 });
    expect(screen.getByText("2/10")).toBeTruthy();
  });

  it.each([
    [9, false],
    [10, true],
  ])("with %i points adding one is disabled: %s", async (n, disabled) => {
    await zoomTab([zoom("z1", 1, 3, { keys: keys(n) })], "z1");
    const add = screen.getByRole("button", { name: "Add a point (up to 10)" }) as HTMLButtonElement;
    expect(add.textContent).toBe(`${n}/10`);
    expect(add.disabled).toBe(disabled);
    fireEvent.click(add);
    expect(z("z1")!.keys).toHaveLength(10);
  });
});

describe("the zoom list", () => {
  it("seeks into a chosen zoom only when the playhead is outside it", async () => {
    await zoomTab([zoom("z2", 5, 5.5), zoom("z1", 1, 3)]);
    expect(screen.getAllByRole("button", { name: /·/ }).map((b) => b.textContent)).toEqual(["1 · 00:01.0", "2 · 00:05.0"]);
    ed.setTime(2);
    fireEvent.click(screen.getByRole("button", { name: "2 · 00:05.0" }));
    expect(ed.calls).toEqual(["select z2", "seek 5.45"]);
    expect(pressed("2 · 00:05.0")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "2 · 00:05.0" }));
    fireEvent.click(screen.getByRole("button", { name: "1 · 00:01.0" }));
    expect(ed.calls).toEqual(["select z2", "seek 5.45", "select z2", "select z1", "seek 1.9"]);
  });

  it("offers Edit for a single unselected zoom and says how to add one without", async () => {
    await zoomTab([zoom("z1", 1, 3)]);
    expect(screen.queryByRole("button", { name: /·/ })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    expect(ed.state().selected).toEqual({ kind: "zoom", id: "z1" });
    cleanup();
    ed.close();
    await zoomTab([]);
    expect(screen.getByText("No zooms yet. Press + to add one at the playhead.")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Add zooms"));
    expect(ed.state().zooms).toHaveLength(1);
    expect(ed.state().selected?.kind).toBe("zoom");
  });

  it("Remove zoom while placing its target leaves no target edit and no selection", async () => {
    await zoomTab([zoom("z1", 1, 3), zoom("z2", 4, 6)], "z1");
    fireEvent.click(screen.getByRole("button", { name: "Move target" }));
    expect(ed.state().editZoom).toEqual({ id: "z1", point: 0 });
    fireEvent.click(screen.getByRole("button", { name: "Remove zoom" }));
    expect(ed.state().zooms.map((x) => x.id)).toEqual(["z2"]);
    expect(ed.state().editZoom).toBeNull();
    expect(ed.state().selected).toBeNull();
    expect(ed.calls).toEqual(["stop", "select null"]);
  });

  it("keeps its sections' open states for the editor across tabs", async () => {
    await zoomTab([]);
    fireEvent.click(screen.getByText("Motion blur"));
    fireEvent.click(screen.getByText("Zooms"));
    ed.set((s) => ({ ...s, tab: "video" }));
    ed.set((s) => ({ ...s, tab: "zoom" }));
    expect(ed.state().zoomSections).toEqual({ zooms: false, blur: true });
    expect(screen.getByText("Shutter")).toBeTruthy();
    expect(screen.queryByText(/No zooms yet/)).toBeNull();
  });

  it.each([
    ["crop", "Move closer", { mode: "push" }],
    ["push", "Crop in", {}],
  ])("mode %s: %s", async (mode, click, stored) => {
    await zoomTab([zoom("z1", 1, 3, mode === "push" ? { mode } : {})], "z1");
    fireEvent.click(screen.getByRole("button", { name: click }));
    const { id: _id, start: _s, end: _e, scale: _sc, cx: _cx, cy: _cy, follow: _f, ...rest } = z("z1")!;
    expect(rest).toEqual(stored);
  });
});
