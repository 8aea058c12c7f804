// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import type { RecordingMeta } from "../bridge/types";
import type { LibraryDeps } from "../library/deps";
import { World } from "../studio/editor/fakes";
import { recordingEntry } from "../testing/recordings";
import { resetUpdateState, updateState } from "../updater/install";
import { RELEASE_KEY, checkRelease, resetKnownRelease } from "../updater/release";
import { MainWindow, type MainWindowDeps } from "./MainWindow";
import { TitleBar, type TitleBarWindow } from "./TitleBar";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const settle = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

// The main window as the title bar sees it; `resize` plays the window being resized.
class FakeWindow implements TitleBarWindow {
  log: string[] = [];
  maximized = false;
  resized = new Set<() => void>();
  isMaximized = async () => (this.log.push("isMaximized"), this.maximized);
  onResized = async (handler: () => void) => {
    this.resized.add(handler);
    return () => void this.resized.delete(handler);
  };
  minimize = async () => (this.log.push("minimize"), null);
  toggleMaximize = async () => (this.log.push("toggleMaximize"), null);
  close = async () => (this.log.push("close"), null);
  resize(maximized: boolean) {
    this.maximized = maximized;
    for (const handler of this.resized) handler();
  }
}

function library(log: string[]): LibraryDeps {
  return {
    listRecordings: async () => [recordingEntry(Date.now() - 1000, { name: "Take" })],
    renameRecording: async () => undefined,
    deleteRecording: async () => undefined,
    revealInExplorer: async (path) => void log.push(`reveal ${path}`),
    showLauncher: async () => void log.push("launcher"),
    onRecorded: async () => () => undefined,
    fileUrl: (dir, file) => `${dir}/${file}`,
    forgetThumbnail: () => undefined,
  };
}

beforeEach(() => {
  vi.stubGlobal("IntersectionObserver", undefined);
  resetKnownRelease();
  resetUpdateState();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  resetKnownRelease();
  resetUpdateState();
});

it("the title bar follows the maximised state, drives its window and lets go when it goes", async () => {
  const win = new FakeWindow();
  const view = render(<TitleBar title="Pelko · Library" win={win} />);
  await settle();
  expect(screen.getByLabelText("Maximize")).toBeTruthy();
  win.resize(true);
  await settle();
  fireEvent.click(screen.getByLabelText("Restore"));
  fireEvent.click(screen.getByLabelText("Minimize"));
  fireEvent.click(screen.getByLabelText("Close"));
  expect(win.log).toEqual(["isMaximized", "isMaximized", "toggleMaximize", "minimize", "close"]);
  expect(document.querySelector("[data-drag-region=deep]")!.textContent).toContain("Pelko · Library");
  view.unmount();
  expect(win.resized.size).toBe(0);
});

it("checks for a release and reads the folder on mount; a newer release lights the update button", async () => {
  const log: string[] = [];
  const items = new Map([[RELEASE_KEY, JSON.stringify({ at: Date.now(), version: "1.3.0", url: "", notes: "" })]]);
  const deps: MainWindowDeps = {
    recordingsDir: async () => (log.push("dir"), "/home/u/Videos/Pelko"),
    showLauncher: async () => void log.push("launcher"),
    checkRelease: () => (
      log.push("check"),
      checkRelease({
        fetch: () => Promise.reject("unused"),
        storage: () => ({ getItem: (k) => items.get(k) ?? null, setItem: () => undefined }),
        now: Date.now,
        baseUrl: "https://site.test",
      })
    ),
    library: library(log),
    win: new FakeWindow(),
  };
  render(<MainWindow deps={deps} />);
  await settle();
  expect(log.slice(0, 2)).toEqual(["check", "dir"]);
  expect(screen.getByText("Pelko · Library")).toBeTruthy();
  fireEvent.click(screen.getByLabelText("Open the recordings folder"));
  fireEvent.click(screen.getByLabelText("New recording"));
  await settle();
  expect(log).toContain("reveal /home/u/Videos/Pelko/.");
  expect(log).toContain("launcher");
  fireEvent.click(screen.getByLabelText("Update to 1.3.0"));
  expect(updateState()).toEqual({ phase: "ask" });
  expect(screen.getByRole("dialog", { name: "Update to 1.3.0" })).toBeTruthy();
});

it("without a newer release there is no update button", async () => {
  const deps: MainWindowDeps = {
    recordingsDir: () => Promise.reject("no Videos folder"),
    showLauncher: async () => undefined,
    checkRelease: async () => undefined,
    library: library([]),
    win: new FakeWindow(),
  };
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  render(<MainWindow deps={deps} />);
  await settle();
  expect(screen.queryByLabelText(/^Update to/)).toBeNull();
  expect(screen.queryByLabelText("Open the recordings folder")).toBeNull();
  expect(screen.getByRole("button", { name: "Take" })).toBeTruthy();
  vi.restoreAllMocks();
});

// The studio is loaded lazily; its first import transforms the whole studio, which on a busy
// machine takes longer than a test may. Loaded once here, the view's own import finds it ready.
beforeAll(async () => {
  await import("../studio/editor/StudioEditor");
}, 60_000);

it("opens a recording in the studio from its tile and from the launcher's take, and Back returns to the library", async () => {
  vi.stubGlobal("requestAnimationFrame", () => 1);
  vi.stubGlobal("cancelAnimationFrame", () => undefined);
  const world = new World();
  const heard: ((meta: RecordingMeta) => void)[] = [];
  const deps: MainWindowDeps = {
    recordingsDir: async () => "/home/u/Videos/Pelko",
    showLauncher: async () => undefined,
    checkRelease: async () => undefined,
    onRecorded: async (handler) => (heard.push(handler), () => undefined),
    library: library([]),
    editor: world.deps(),
    win: new FakeWindow(),
  };
  render(<MainWindow deps={deps} />);
  await settle();
  fireEvent.click(screen.getByRole("button", { name: "Take" }));
  await waitFor(() => expect(document.querySelector(".editor-top")).toBeTruthy(), { timeout: 10_000 });
  expect(screen.getByText("Pelko · Studio")).toBeTruthy();
  expect(screen.getByRole("button", { name: "Take" }).className).toContain("title-btn");
  fireEvent.click(screen.getByLabelText("Back to library"));
  await settle();
  expect(screen.getByText("Pelko · Library")).toBeTruthy();

  act(() => heard[0](recordingEntry(1_700_000_000_000)));
  await waitFor(() => expect(document.querySelector(".editor-top")).toBeTruthy(), { timeout: 10_000 });
  expect(world.videos.at(-1)!.src).toBe("asset:///home/u/Videos/Pelko/rec-1700000000000.mp4");
});
