// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it } from "vitest";
import type { DownloadEvent } from "../framework/updater";
import { openUpdatePrompt, resetUpdateState, updateState, type InstallDeps } from "./install";
import { RELEASE_KEY, checkRelease, resetKnownRelease } from "./release";
import { UpdatePrompt } from "./UpdatePrompt";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

async function knowRelease(version: string, notes = "Faster export.\nFixes.") {
  const items = new Map([[RELEASE_KEY, JSON.stringify({ at: 1000, version, url: "", notes })]]);
  await checkRelease({
    fetch: () => Promise.reject("offline"),
    storage: () => ({ getItem: (k) => items.get(k) ?? null, setItem: () => undefined }),
    now: () => 2000,
    baseUrl: "https://site.test",
  });
}

// A download the test steps through by hand.
function heldDeps() {
  let emit: (event: DownloadEvent) => void = () => undefined;
  let finish: () => void = () => undefined;
  const opened: string[] = [];
  const deps: InstallDeps = {
    isDesktopApp: () => true,
    isRecording: async () => false,
    check: async () => ({ version: "1.4.0", date: "", notes: "" }),
    download: (onEvent = () => undefined) =>
      new Promise<void>((resolve) => {
        emit = onEvent;
        finish = resolve;
      }),
    install: () => new Promise<void>(() => undefined),
    openUrl: async (url) => void opened.push(url),
  };
  return { deps, opened, emit: (e: DownloadEvent) => act(() => emit(e)), finish: () => act(async () => finish()) };
}

const settle = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  resetUpdateState();
  resetKnownRelease();
});
afterEach(() => {
  cleanup();
  resetUpdateState();
  resetKnownRelease();
});

it("shows nothing while closed or without a newer release", async () => {
  const { deps } = heldDeps();
  render(<UpdatePrompt deps={deps} />);
  await act(() => knowRelease("1.4.0"));
  expect(screen.queryByRole("dialog")).toBeNull();
  cleanup();
  resetKnownRelease();
  await knowRelease("0.9.0");
  openUpdatePrompt();
  render(<UpdatePrompt deps={deps} />);
  expect(screen.queryByRole("dialog")).toBeNull();
});

it("offers the release, shows the download's progress and keeps the prompt open while busy", async () => {
  const held = heldDeps();
  await knowRelease("1.4.0");
  render(<UpdatePrompt deps={held.deps} />);
  act(() => openUpdatePrompt());
  const dialog = screen.getByRole("dialog", { name: "Update to 1.4.0" });
  expect(dialog.querySelector("h2")!.textContent).toBe("Pelko 1.4.0 is ready");
  expect(dialog.querySelector("pre")!.textContent).toBe("Faster export.\nFixes.");
  fireEvent.click(screen.getByText("Download from pelko.app instead"));
  expect(held.opened).toEqual(["https://pelko.app/download"]);

  fireEvent.click(screen.getByText("Update and restart"));
  await settle();
  const fill = () => (dialog.querySelector(".progress-bar > div") as HTMLElement).style.width;
  const status = () => dialog.querySelector(".update-status")!.textContent;
  expect(dialog.querySelector("pre")).toBeNull();
  expect(screen.queryByText("Later")).toBeNull();
  held.emit({ event: "Started", data: { contentLength: 4 * 1_048_576 } });
  held.emit({ event: "Progress", data: { chunkLength: 1_048_576 } });
  expect([fill(), status()]).toEqual(["25%", "Downloading · 1.0 MB of 4.0 MB"]);
  held.emit({ event: "Progress", data: { chunkLength: 4 * 1_048_576 } });
  expect(fill()).toBe("100%");

  fireEvent.click(document.querySelector(".overlay")!);
  expect(screen.getByRole("dialog")).toBeTruthy();
  await held.finish();
  expect([fill(), status()]).toEqual(["100%", "Installing. Pelko closes and reopens by itself."]);
});

it("a download without a length shows only what came, on an empty bar", async () => {
  const held = heldDeps();
  await knowRelease("1.4.0");
  render(<UpdatePrompt deps={held.deps} />);
  act(() => openUpdatePrompt());
  fireEvent.click(screen.getByText("Update and restart"));
  await settle();
  held.emit({ event: "Started", data: { contentLength: null } });
  held.emit({ event: "Progress", data: { chunkLength: 524_288 } });
  expect(document.querySelector(".update-status")!.textContent).toBe("Downloading · 0.5 MB");
  expect((document.querySelector(".progress-bar > div") as HTMLElement).style.width).toBe("0%");
});

it("an error offers Try again; the background and Later close it, a click inside does not", async () => {
  const held = heldDeps();
  await knowRelease("1.4.0");
  render(<UpdatePrompt deps={{ ...held.deps, isRecording: async () => true }} />);
  act(() => openUpdatePrompt());
  fireEvent.click(screen.getByText("Update and restart"));
  await settle();
  expect(screen.getByText("A recording is running. Finish it, then update.")).toBeTruthy();
  fireEvent.click(screen.getByRole("dialog"));
  expect(screen.getByText("Try again")).toBeTruthy();
  fireEvent.click(document.querySelector(".overlay")!);
  expect(updateState()).toEqual({ phase: "closed" });
  act(() => openUpdatePrompt());
  fireEvent.click(screen.getByText("Later"));
  expect(screen.queryByRole("dialog")).toBeNull();
});
