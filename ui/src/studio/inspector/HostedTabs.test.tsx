// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { sectionDefaults } from "../../model/elements/section";
import { textOverlayDefaults } from "../../model/elements/textOverlay";
import { openFakeEditor, type FakeEditor } from "./fakeEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let ed: FakeEditor;
beforeEach(() => void vi.useFakeTimers());
afterEach(() => {
  cleanup();
  ed?.close();
  vi.useRealTimers();
});

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const openSection = (title: string) => fireEvent.click(screen.getByText(title, { selector: ".acc-name" }));

describe("the camera tab", () => {
  it("says so without a webcam take", async () => {
    ed = await openFakeEditor();
    ed.set((s) => ({ ...s, tab: "camera" }));
    expect(screen.getByText("No webcam on this take.")).toBeTruthy();
  });

  it("splits at the playhead, edits the block under it, and a chosen block is sought into from outside", async () => {
    ed = await openFakeEditor({ webcam: { startVideoSec: 0, duration: 8 } });
    ed.set((s) => ({ ...s, tab: "camera" }));
    expect(ed.state().webcamSegs.map((s) => [s.start, s.end])).toEqual([[0, 8]]);
    openSection("Blocks");
    ed.setTime(3);
    fireEvent.click(screen.getByRole("button", { name: "Split at playhead" }));
    const [head, tail] = ed.state().webcamSegs;
    expect([head.end, tail.start]).toEqual([3, 3]);
    expect(ed.state().selected).toEqual({ kind: "wcam", id: tail.id });
    ed.select(null);
    ed.setTime(1);
    expect(screen.getByRole("button", { name: "1 · 00:00.0" }).className).toContain("active");
    ed.setTime(5);
    expect(screen.getByRole("button", { name: "2 · 00:03.0" }).className).toContain("active");
    ed.calls.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "1 · 00:00.0" }));
    fireEvent.click(screen.getByRole("button", { name: "1 · 00:00.0" }));
    expect(ed.calls).toEqual([`select ${head.id}`, "seek 0.3", `select ${head.id}`]);
    fireEvent.click(screen.getByRole("button", { name: "Merge all" }));
    expect(ed.state().webcamSegs.map((s) => [s.start, s.end])).toEqual([[0, 8]]);
    expect(ed.state().selected).toBeNull();
  });

  it("a look lands on the block under the playhead; the switch turns the project's camera on or off", async () => {
    ed = await openFakeEditor({ webcam: { startVideoSec: 0, duration: 8 } });
    ed.set((s) => ({ ...s, tab: "camera" }));
    const projectLook = ed.state().style.webcam;
    fireEvent.click(document.querySelectorAll(".camera-panel .look-tiles button")[3] as HTMLElement);
    expect(ed.state().webcamSegs[0].style).not.toEqual(projectLook);
    expect(ed.state().style.webcam).toBe(projectLook);
    const row = screen.getByText("Show camera", { selector: ".row-label" }).closest(".insp-row")!;
    fireEvent.click(row.querySelector("button")!);
    expect(ed.state().style.webcam.enabled).toBe(!projectLook.enabled);
  });
});

describe("the text tab", () => {
  const text = (id: string, start: number) => ({ ...textOverlayDefaults, id, start, end: start + 2, text: id, animDur: 0.5 });

  it("a chosen text is sought into from outside, a removed one clears the selection", async () => {
    ed = await openFakeEditor({ project: { texts: [text("t1", 1), text("t2", 5)] } });
    ed.set((s) => ({ ...s, tab: "text" }));
    openSection("Texts");
    ed.setTime(5.5);
    fireEvent.click(screen.getByRole("button", { name: "00:05.0 · t2" }));
    fireEvent.click(screen.getByRole("button", { name: "00:01.0 · t1" }));
    expect(ed.calls).toEqual(["select t2", "select t1", "seek 1.475"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(ed.state().texts.map((t) => t.id)).toEqual(["t2"]);
    expect(ed.state().selected).toBeNull();
  });

  it("choosing the look a text already has applies it again over its own changes", async () => {
    const t1 = { ...text("t1", 1), look: "title", color: "#ff375f", size: 0.2, x: 0.3, y: 0.7 };
    ed = await openFakeEditor({ project: { texts: [t1] } });
    ed.set((s) => ({ ...s, tab: "text", selected: { kind: "text", id: "t1" } }));
    const look = screen.getByText("Look", { selector: ".row-label" }).closest(".insp-row") as HTMLElement;
    fireEvent.click(look.querySelector("button.sel") as HTMLElement);
    fireEvent.click(screen.getByRole("option", { name: "Title" }));
    expect(ed.state().texts[0]).toMatchObject({ look: "title", color: "#ffffff", size: 0.11, x: 0.3, y: 0.7, text: "t1" });
  });

  it("a new text starts at the playhead and is shown", async () => {
    ed = await openFakeEditor();
    ed.set((s) => ({ ...s, tab: "text" }));
    ed.setTime(4);
    fireEvent.click(document.querySelector(".text-panel .preset-tile") as HTMLElement);
    const added = ed.state().texts[0];
    expect(added.start).toBe(4);
    expect(ed.state().selected).toEqual({ kind: "text", id: added.id });
    expect(ed.calls.at(-1)).toBe(`seek ${Math.round(Math.min(added.end, 4 + added.animDur * 0.95) * 1000) / 1000}`);
  });
});

describe("the sections tab", () => {
  const section = (id: string, at: number, mode: "between" | "overlay") => ({
    ...sectionDefaults(),
    id,
    kind: "title",
    at,
    duration: 3,
    mode,
  });

  it("a chosen section shows a still of itself whatever its mode; Play runs it by its mode", async () => {
    ed = await openFakeEditor({ project: { inserts: [section("s1", 2, "between"), section("s2", 6, "overlay")] } });
    ed.set((s) => ({ ...s, tab: "inserts" }));
    const chips = () => [...document.querySelectorAll(".sp-chip")] as HTMLElement[];
    if (chips().length === 0) openSection("Sections");
    fireEvent.click(chips()[1]);
    expect(ed.calls).toEqual(["select s2", "seek 6.5", "preview s2 1.2 false"]);
    ed.calls.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    expect(ed.calls).toEqual(["endPreview false", "seek 6", "play"]);
    ed.calls.length = 0;
    fireEvent.click(chips()[0]);
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    // The editor's own selection rule starts a still first; the tab's still a little further in follows.
    expect(ed.calls).toEqual(["select s1", "preview s1 0.6 false", "preview s1 1.2 false", "preview s1 0 true"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(ed.state().inserts.map((s) => s.id)).toEqual(["s2"]);
    expect(ed.state().selected).toBeNull();
  });
});

describe("the cursor tab", () => {
  it("a picture of one's own becomes the custom pointer", async () => {
    ed = await openFakeEditor({ picks: ["/home/me/pointer.png"] });
    ed.set((s) => ({ ...s, tab: "cursor" }));
    fireEvent.click(screen.getByRole("button", { name: /custom/i }));
    await flush();
    expect(ed.outsideCalls[0]).toBe("open Choose a cursor image (PNG with transparency works best)");
    expect(ed.state().style).toMatchObject({ cursorStyle: "custom", cursorImage: "/home/me/pointer.png" });
  });
});
