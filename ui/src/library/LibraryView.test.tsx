// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecordingEntry, RecordingMeta } from "../bridge/types";
import { recordingEntry } from "../testing/recordings";
import type { LibraryDeps } from "./deps";
import { HOVER_PREVIEW_MS, LibraryView } from "./LibraryView";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const DAY = 86_400_000;

// The program as the library sees it: a folder of recordings that the commands change.
class Folder {
  log: string[] = [];
  entries: RecordingEntry[] = [];
  failList = false;
  failDelete = false;
  /** What revealing answers when it fails. */
  failReveal: string | null = null;
  recorded = new Set<(meta: RecordingMeta) => void>();

  deps(): LibraryDeps {
    return {
      listRecordings: async () => {
        this.log.push("list");
        if (this.failList) throw "Access denied (os error 13)";
        return this.entries.map((e) => ({ ...e }));
      },
      renameRecording: async (id, name) => {
        this.log.push(`rename ${id} ${JSON.stringify(name)}`);
        this.entries = this.entries.map((e) => (e.id === id ? { ...e, name } : e));
      },
      deleteRecording: async (id) => {
        this.log.push(`delete ${id}`);
        if (this.failDelete) throw "busy";
        this.entries = this.entries.filter((e) => e.id !== id);
      },
      revealInExplorer: async (path) => {
        this.log.push(`reveal ${path}`);
        if (this.failReveal) throw this.failReveal;
      },
      showLauncher: async () => void this.log.push("launcher"),
      onRecorded: async (handler) => {
        this.recorded.add(handler);
        return () => this.recorded.delete(handler);
      },
      fileUrl: (dir, file) => `asset:${dir}|${file}`,
      forgetThumbnail: (id) => void this.log.push(`forget ${id}`),
    };
  }
}

const settle = () => act(async () => await new Promise((r) => setTimeout(r, 0)));
const tile = (name: string) => screen.getByRole("button", { name });
// A tile's action buttons appear while the pointer is on it.
function action(name: string, label: string): HTMLElement {
  fireEvent.mouseEnter(tile(name));
  return within(tile(name)).getByLabelText(label);
}

let folder: Folder;
let opened: string[];
const older = recordingEntry(Date.now() - 3 * DAY, { name: "Older take" });
const newer = recordingEntry(Date.now() - 2 * DAY, {
  name: "Newer take",
  crop: { x: 0, y: 0, width: 800, height: 600 },
  fps: 29.97,
});

async function show(dir: string | null = "/home/u/Videos/Pelko") {
  render(<LibraryView dir={dir} onOpen={(e) => opened.push(e.id)} deps={folder.deps()} />);
  await settle();
}

beforeEach(() => {
  folder = new Folder();
  folder.entries = [newer, older];
  opened = [];
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  // jsdom has no intersection observer: tiles then ask for their pictures at once.
  vi.stubGlobal("IntersectionObserver", undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("loading", () => {
  it("shows skeletons, then the tiles with their totals and lines", async () => {
    render(<LibraryView dir="/v" deps={folder.deps()} />);
    expect(document.querySelectorAll(".rec-skeleton")).toHaveLength(6);
    await settle();
    expect(screen.getByText("2 recordings · 0:20 · 10.0 MB")).toBeTruthy();
    const names = [...document.querySelectorAll(".rec-name")].map((n) => n.textContent);
    expect(names).toEqual(["Newer take", "Older take"]);
    const line = within(tile("Newer take")).getByText(/fps/).textContent!;
    expect(line.split(" · ").slice(1)).toEqual(["800×600", "30 fps", "5.0 MB"]);
  });

  it("a first failure shows the error and Try again loads once more", async () => {
    folder.failList = true;
    await show();
    expect(screen.getByText("The recordings folder could not be read.")).toBeTruthy();
    folder.failList = false;
    fireEvent.click(screen.getByText("Try again"));
    await settle();
    expect(tile("Older take")).toBeTruthy();
  });

  it("a failed refresh keeps the list; focus and a new recording load again", async () => {
    await show();
    folder.failList = true;
    fireEvent(window, new Event("focus"));
    await settle();
    expect(tile("Older take")).toBeTruthy();
    folder.failList = false;
    folder.entries = [recordingEntry(Date.now(), { name: "Fresh" }), ...folder.entries];
    for (const handler of folder.recorded) handler(folder.entries[0]);
    await settle();
    expect(tile("Fresh")).toBeTruthy();
    expect(folder.log.filter((l) => l === "list")).toHaveLength(3);
  });

  it("an empty folder invites a recording; a search without a match says so", async () => {
    folder.entries = [];
    await show();
    expect(screen.getByText("No recordings yet")).toBeTruthy();
    fireEvent.click(screen.getByText("New recording"));
    expect(folder.log).toContain("launcher");
    cleanup();
    folder.entries = [older];
    await show();
    fireEvent.change(screen.getByPlaceholderText("Search recordings"), { target: { value: "zzz" } });
    expect(screen.getByText("Nothing matches “zzz”.")).toBeTruthy();
  });

  it("stops listening for new recordings when it goes", async () => {
    const view = render(<LibraryView dir="/v" deps={folder.deps()} />);
    await settle();
    view.unmount();
    expect(folder.recorded.size).toBe(0);
  });
});

describe("tiles", () => {
  it.each([
    ["/home/u/Videos/Pelko", "/home/u/Videos/Pelko/"],
    ["C:\\Users\\u\\Videos\\Pelko", "C:\\Users\\u\\Videos\\Pelko\\"],
  ])("reveal the file and the folder under %s with its own separator", async (dir, prefix) => {
    await show(dir);
    fireEvent.click(action("Older take", "Show in folder"));
    fireEvent.click(screen.getByLabelText("Open the recordings folder"));
    await settle();
    expect(folder.log.filter((l) => l.startsWith("reveal"))).toEqual([`reveal ${prefix}${older.videoFile}`, `reveal ${prefix}.`]);
  });

  it.each([
    ["Show in folder", () => action("Older take", "Show in folder")],
    ["Open the recordings folder", () => screen.getByLabelText("Open the recordings folder")],
  ])("%s that no opener answers shows the error with the folder, until a reveal works", async (_name, button) => {
    await show();
    const alert = () => screen.queryByRole("alert")?.textContent ?? null;
    folder.failReveal = "xdg-open: no method available for opening '/home/u/Videos/Pelko'";
    fireEvent.click(button());
    await settle();
    expect(alert()).toBe("No file manager could open /home/u/Videos/Pelko (xdg-open: no method available)");
    folder.failReveal = null;
    fireEvent.click(button());
    await settle();
    expect(alert()).toBeNull();
  });

  it("open on a click, Enter or Space, but not from their action buttons", async () => {
    await show();
    fireEvent.click(tile("Older take"));
    fireEvent.keyDown(tile("Newer take"), { key: "Enter" });
    fireEvent.keyDown(tile("Newer take"), { key: " " });
    fireEvent.click(action("Older take", "Rename (F2)"));
    fireEvent.keyDown(screen.getByPlaceholderText("Name this recording"), { key: "Escape" });
    fireEvent.click(action("Older take", "Delete (Del)"));
    fireEvent.click(screen.getByText("Delete this recording?"));
    expect(opened).toEqual([older.id, newer.id, newer.id]);
  });

  it("show their actions only while pointed at or focused", async () => {
    await show();
    const actions = () => tile("Older take").querySelectorAll(".rec-actions button").length;
    expect(actions()).toBe(0);
    fireEvent.mouseEnter(tile("Older take"));
    expect(actions()).toBe(3);
    fireEvent.mouseLeave(tile("Older take"));
    expect(actions()).toBe(0);
    fireEvent.focus(tile("Older take"));
    expect(actions()).toBe(3);
    const rename = within(tile("Older take")).getByLabelText("Rename (F2)");
    fireEvent.blur(tile("Older take"), { relatedTarget: rename });
    expect(actions()).toBe(3);
    fireEvent.blur(rename, { relatedTarget: document.body });
    expect(actions()).toBe(0);
  });

  it("play the recording after hovering 350 ms; leaving stops it", async () => {
    vi.useFakeTimers();
    await act(async () => {
      render(<LibraryView dir="/v" deps={folder.deps()} />);
      await vi.advanceTimersByTimeAsync(0);
    });
    fireEvent.mouseEnter(tile("Older take"));
    act(() => vi.advanceTimersByTime(HOVER_PREVIEW_MS - 1));
    expect(document.querySelector("video")).toBeNull();
    fireEvent.mouseLeave(tile("Older take"));
    fireEvent.mouseEnter(tile("Older take"));
    act(() => vi.advanceTimersByTime(HOVER_PREVIEW_MS - 1));
    expect(document.querySelector("video")).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    const video = tile("Older take").querySelector("video")!;
    expect(video.getAttribute("src")).toBe(`asset:/v|${older.videoFile}`);
    fireEvent.mouseLeave(tile("Older take"));
    expect(document.querySelector("video")).toBeNull();
  });
});

describe("rename", () => {
  const field = () => screen.getByPlaceholderText("Name this recording") as HTMLInputElement;

  it("Enter renames once, at once on screen, though the field then loses focus", async () => {
    await show();
    fireEvent.keyDown(tile("Older take"), { key: "F2" });
    expect(field().value).toBe("Older take");
    expect(document.activeElement).toBe(field());
    fireEvent.change(field(), { target: { value: "  Final cut " } });
    // As in the browser, the field blurs while it is taken away, before the view renders again.
    const input = field();
    act(() => {
      fireEvent.keyDown(input, { key: "Enter" });
      fireEvent.blur(input);
    });
    expect(tile("Final cut")).toBeTruthy();
    await settle();
    expect(folder.log.filter((l) => l.startsWith("rename"))).toEqual([`rename ${older.id} "Final cut"`]);
    expect(folder.log.at(-1)).toBe("list");
  });

  it("Escape then blur renames nothing", async () => {
    await show();
    fireEvent.doubleClick(within(tile("Older take")).getByText("Older take"));
    fireEvent.change(field(), { target: { value: "Other" } });
    const input = field();
    act(() => {
      fireEvent.keyDown(input, { key: "Escape" });
      fireEvent.blur(input);
    });
    await settle();
    expect(tile("Older take")).toBeTruthy();
    expect(folder.log.some((l) => l.startsWith("rename"))).toBe(false);
  });

  it("leaving the field renames; spaces clear the name and the tile shows its date", async () => {
    await show();
    fireEvent.keyDown(tile("Older take"), { key: "F2" });
    fireEvent.change(field(), { target: { value: "   " } });
    fireEvent.blur(field());
    await settle();
    expect(folder.log).toContain(`rename ${older.id} ""`);
    expect(screen.getByText(/^Recording · /)).toBeTruthy();
  });

  it("keys typed in the field stay there, and the tile does not open while renamed", async () => {
    await show();
    fireEvent.keyDown(tile("Older take"), { key: "F2" });
    for (const key of ["Delete", " ", "F2"]) fireEvent.keyDown(field(), { key });
    fireEvent.click(field());
    fireEvent.click(tile("Older take"));
    expect(screen.queryByText("Delete this recording?")).toBeNull();
    expect(opened).toEqual([]);
    expect(field()).toBeTruthy();
  });
});

describe("delete", () => {
  it("asks first, Keep keeps, Delete removes at once and forgets the picture", async () => {
    await show();
    fireEvent.keyDown(tile("Older take"), { key: "Delete" });
    fireEvent.click(screen.getByText("Keep"));
    expect(folder.log.some((l) => l.startsWith("delete"))).toBe(false);
    fireEvent.keyDown(tile("Older take"), { key: "Delete" });
    fireEvent.click(screen.getByText("Delete"));
    expect(screen.queryByRole("button", { name: "Older take" })).toBeNull();
    await settle();
    expect(folder.log.slice(-3)).toEqual([`forget ${older.id}`, `delete ${older.id}`, "list"]);
  });

  it("a failed delete is logged and the reload shows the recording again", async () => {
    folder.failDelete = true;
    await show();
    fireEvent.keyDown(tile("Older take"), { key: "Delete" });
    fireEvent.click(screen.getByText("Delete"));
    await settle();
    expect(tile("Older take")).toBeTruthy();
    expect(console.error).toHaveBeenCalled();
  });
});
