// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecordingEntry } from "../../bridge/types";
import { recordingEntry } from "../../testing/recordings";
import { MISSING, World } from "./fakes";
import { StudioEditor } from "./StudioEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let world: World;
const renamed: string[] = [];
let backs = 0;

function view(meta: RecordingEntry) {
  return (
    <StudioEditor
      meta={meta}
      dir="/v"
      deps={world.deps()}
      onBack={() => backs++}
      onRenamed={(name) => renamed.push(name)}
      slots={{
        tools: ({ session }) => (
          <>
            <button type="button" onClick={() => session.clock.setTime(5)}>
              To 5 s
            </button>
            <button type="button" onClick={() => session.selectBlock("z1")}>
              Pick z1
            </button>
            <button type="button" onClick={() => session.update((s) => ({ ...s, exporting: !s.exporting }))}>
              Export runs
            </button>
            <button type="button" onClick={() => session.selectBlock("t1")}>
              Pick t1
            </button>
            <button type="button" onClick={() => session.selectBlock(null)}>
              Pick none
            </button>
            <button type="button" onClick={() => session.clock.setSectionPreview({ id: "s1", local: 0.5 })}>
              Preview s1
            </button>
            <button type="button" onClick={() => session.update((s) => ({ ...s, cropMode: !s.cropMode }))}>
              Crop mode
            </button>
          </>
        ),
      }}
    />
  );
}

async function openReady(meta: RecordingEntry, project?: string) {
  const result = render(view(meta));
  await act(async () => {
    if (project === undefined) world.project.reject(MISSING);
    else world.project.resolve(project);
    world.mouse.resolve({ samples: [], clicks: [], keys: [] });
    await vi.advanceTimersByTimeAsync(0);
    world.videos[0].loaded(10);
    await vi.advanceTimersByTimeAsync(0);
  });
  return result;
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const cutAtFive = () => {
  fireEvent.click(screen.getByRole("button", { name: "To 5 s" }));
  fireEvent.click(screen.getByRole("button", { name: "Cut at playhead" }));
};

beforeEach(() => {
  vi.useFakeTimers();
  // The frame loop is armed but never runs here; its frames are the preview's own tests.
  vi.stubGlobal("requestAnimationFrame", () => 1);
  vi.stubGlobal("cancelAnimationFrame", () => {});
  world = new World();
  renamed.length = 0;
  backs = 0;
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("StudioEditor", () => {
  it("shows Saving and Saved, why nothing is written for an unreadable file, and where a broken one was kept", async () => {
    await openReady(recordingEntry(1_700_000_000_000));
    expect(document.querySelector(".save-ind")!.textContent).toBe("");
    // Opening writes nothing; an edit is saved.
    await advance(800);
    expect(document.querySelector(".save-ind")!.textContent).toBe("");
    expect(world.writes).toEqual([]);
    cutAtFive();
    await advance(800);
    expect(document.querySelector(".save-ind")!.textContent).toBe("Saved");
    cleanup();
    world = new World();
    render(view(recordingEntry(1_700_000_000_001)));
    await act(async () => {
      world.project.reject("Permission denied (os error 13)");
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(document.querySelector(".save-ind")!.textContent).toBe(
      "Project file unreadable — not saving: Permission denied (os error 13)",
    );
    cleanup();
    world = new World();
    await openReady(recordingEntry(1_700_000_000_002), "{");
    cutAtFive();
    await advance(800);
    expect(document.querySelector(".save-ind")!.textContent).toBe(
      "Unreadable project file kept as rec-1700000000002.project.unreadable.json · Saved",
    );
  });

  it("cuts the clip at the playhead, undoes and redoes the cut", async () => {
    await openReady(recordingEntry(1_700_000_000_000));
    await advance(800);
    const clips = () =>
      JSON.parse(world.writes.at(-1)!.content).clips.map((c: { start: number; end: number }) => [c.start, c.end]);
    const undo = () => screen.getByRole("button", { name: "Undo" });
    const redo = () => screen.getByRole("button", { name: "Redo" });
    // At 0 the playhead is too close to the clip's start: nothing to cut, nothing written.
    fireEvent.click(screen.getByRole("button", { name: "Cut at playhead" }));
    await advance(800);
    expect(world.writes).toEqual([]);
    expect(undo()).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "To 5 s" }));
    fireEvent.click(screen.getByRole("button", { name: "Cut at playhead" }));
    await advance(800);
    expect(clips()).toEqual([
      [0, 5],
      [5, 10],
    ]);
    expect(undo()).toHaveProperty("disabled", false);
    fireEvent.click(undo());
    await advance(800);
    expect(clips()).toEqual([[0, 10]]);
    expect(redo()).toHaveProperty("disabled", false);
    fireEvent.click(redo());
    await advance(800);
    expect(clips()).toEqual([
      [0, 5],
      [5, 10],
    ]);
  });

  it.each([
    ["Enter", "  Intro  ", "Intro"],
    ["Enter", "", ""],
  ])("commits the typed name with %s", async (key, typed, sent) => {
    await openReady(recordingEntry(1_700_000_000_000, { name: "Old" }));
    fireEvent.click(screen.getByRole("button", { name: "Old" }));
    const field = screen.getByPlaceholderText("Name this recording");
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.keyDown(field, { key });
    await advance(0);
    expect(world.renames).toEqual([`rec-1700000000000 ${JSON.stringify(sent)}`]);
    expect(renamed).toEqual([sent]);
    expect(screen.getByRole("button", { name: sent || "Untitled recording" })).toBeTruthy();
  });

  it("restores the stored name on Escape and sends nothing", async () => {
    await openReady(recordingEntry(1_700_000_000_000, { name: "Old" }));
    fireEvent.click(screen.getByRole("button", { name: "Old" }));
    const field = screen.getByPlaceholderText("Name this recording");
    fireEvent.change(field, { target: { value: "New" } });
    fireEvent.keyDown(field, { key: "Escape" });
    await advance(0);
    expect(world.renames).toEqual([]);
    expect(screen.getByRole("button", { name: "Old" })).toBeTruthy();
  });

  it("reloads nothing on a rename, and a new recording saves the old one's edit to its own file first", async () => {
    const first = recordingEntry(1_700_000_000_000);
    const { rerender } = await openReady(first);
    await advance(800);
    rerender(view({ ...first, name: "Renamed" }));
    expect(world.videos).toHaveLength(1);
    expect(screen.getByRole("button", { name: "Renamed" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Canvas & background" }));
    fireEvent.click(screen.getByRole("button", { name: "Zoom" }));
    expect(document.querySelector(".insp-title")!.textContent).toBe("Zoom");
    // An edit still waiting for its save when the other recording opens.
    world.writes.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "To 5 s" }));
    fireEvent.click(screen.getByRole("button", { name: "Cut at playhead" }));
    await advance(300);
    const old = world.videos[0];
    rerender(view(recordingEntry(1_700_000_000_500)));
    await advance(0);
    expect(world.writes.map((w) => w.name)).toEqual(["rec-1700000000000.project.json"]);
    expect(JSON.parse(world.writes[0].content).clips).toHaveLength(2);
    expect(old.released).toBe(true);
    expect(world.videos).toHaveLength(2);
    expect(world.videos[1].src).toBe("asset:///v/rec-1700000000500.mp4");
  });

  it("saves at once on Back", async () => {
    await openReady(recordingEntry(1_700_000_000_000));
    cutAtFive();
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Back to library" }));
    await advance(0);
    expect(backs).toBe(1);
    expect(world.writes).toHaveLength(1);
  });

  it("retimes, cuts and removes clips through the clip menu of the timeline", async () => {
    await openReady(recordingEntry(1_700_000_000_000));
    const saved = async () => {
      await advance(800);
      return JSON.parse(world.writes.at(-1)!.content).clips.map((c: { start: number; end: number; speed: number }) => [
        c.start,
        c.end,
        c.speed,
      ]);
    };
    const menuOn = (i: number) => fireEvent.contextMenu(document.querySelectorAll(".tl-clip")[i], { clientX: 50, clientY: 50 });
    menuOn(0);
    fireEvent.click(screen.getByRole("button", { name: "2×" }));
    expect(await saved()).toEqual([[0, 10, 2]]);
    fireEvent.click(screen.getByRole("button", { name: "To 5 s" }));
    menuOn(0);
    fireEvent.click(within(screen.getByRole("menu")).getByRole("button", { name: "Cut at playhead" }));
    expect(await saved()).toEqual([
      [0, 5, 2],
      [5, 10, 2],
    ]);
    expect(screen.queryByRole("menu")).toBeNull();
    menuOn(1);
    fireEvent.click(screen.getByRole("button", { name: "Delete section" }));
    expect(await saved()).toEqual([[0, 5, 2]]);
  });

  it("deletes with the transport's button and the keys, never from a field or while exporting", async () => {
    const project = JSON.stringify({ version: 2, kind: "pelko-project", zooms: [{ id: "z1", start: 1, end: 2 }] });
    await openReady(recordingEntry(1_700_000_000_000), project);
    const zooms = async () => {
      await advance(800);
      return JSON.parse(world.writes.at(-1)?.content ?? project).zooms.map((z: { id: string }) => z.id);
    };
    const del = () => screen.getByRole("button", { name: "Delete" });
    expect(del()).toHaveProperty("disabled", true);
    expect(del().dataset.tip).toBe("Select something to delete");
    fireEvent.click(screen.getByRole("button", { name: "Pick z1" }));
    expect(del().dataset.tip).toBe("Delete block");
    expect(del()).toHaveProperty("disabled", false);

    // Typing in the name field and an export running are not shortcuts.
    fireEvent.click(screen.getByRole("button", { name: "Untitled recording" }));
    fireEvent.keyDown(screen.getByPlaceholderText("Name this recording"), { key: "Delete", code: "Delete" });
    fireEvent.keyDown(screen.getByPlaceholderText("Name this recording"), { key: "Escape", code: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Export runs" }));
    fireEvent.keyDown(document.body, { key: "Delete", code: "Delete" });
    expect(await zooms()).toEqual(["z1"]);
    fireEvent.click(screen.getByRole("button", { name: "Export runs" }));
    fireEvent.keyDown(document.body, { key: "Delete", code: "Delete" });
    expect(await zooms()).toEqual([]);
    expect(del().dataset.tip).toBe("Select something to delete");
    // Undo by the key marked Z on a layout that puts it on the W key's place.
    fireEvent.keyDown(document.body, { key: "z", code: "KeyW", ctrlKey: true });
    expect(await zooms()).toEqual(["z1"]);
    fireEvent.click(screen.getByRole("button", { name: "Pick z1" }));
    fireEvent.click(del());
    expect(await zooms()).toEqual([]);
  });

  it("a click on the preview plays and pauses, but not while it crops or shows drag handles", async () => {
    const project = JSON.stringify({ version: 2, kind: "pelko-project", texts: [{ id: "t1", start: 1, end: 3, text: "Hi" }] });
    const { container } = await openReady(recordingEntry(1_700_000_000_000), project);
    const canvas = container.querySelector(".preview-canvas")!;
    const play = () => container.querySelector(".play-btn")!.getAttribute("aria-label");
    fireEvent.click(screen.getByRole("button", { name: "Pick t1" }));
    // The text's handle is shown over the canvas: a click there is the handle's, not a play.
    fireEvent.click(canvas);
    expect(play()).toBe("Play");
    fireEvent.click(screen.getByRole("button", { name: "Crop mode" }));
    fireEvent.click(canvas);
    expect(play()).toBe("Play");
    fireEvent.click(screen.getByRole("button", { name: "Crop mode" }));
    fireEvent.click(screen.getByRole("button", { name: "Pick none" }));
    fireEvent.click(canvas);
    expect(play()).toBe("Pause");
    fireEvent.click(canvas);
    expect(play()).toBe("Play");
  });

  it("shows the Section badge while a section preview runs and no edit mode is on", async () => {
    const project = JSON.stringify({ version: 2, kind: "pelko-project", inserts: [{ id: "s1", at: 2, duration: 3 }] });
    const { container } = await openReady(recordingEntry(1_700_000_000_000), project);
    const badge = () => container.querySelector(".canvas-holder .preview-badge")?.textContent ?? null;
    expect(badge()).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Preview s1" }));
    expect(badge()).toBe("Section");
    fireEvent.click(screen.getByRole("button", { name: "Crop mode" }));
    expect(badge()).toBeNull();
  });
});
