// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { recordingFileUrl } from "../../bridge/assets";
import type { ExportExtras, ExportOptions, ExportResult } from "../../export";
import { sectionDefaults } from "../../model/elements/section";
import { newFrameLayout } from "../../render/types";
import { recordingEntry } from "../../testing/recordings";
import type { PlaybackOps } from "../preview/types";
import type { ExportRunDeps } from "../export";
import { EditorExport } from "./EditorExport";
import { World, fakeLayer, MISSING } from "./fakes";
import { createEditorSession, type EditorSession } from "./session";
import { useStore } from "./useStore";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let world: World;
let session: EditorSession;
let ops: string[];
let runs: { options: ExportOptions; extras: ExportExtras; finish(r: ExportResult | Error): void }[];

const playback = {
  stop: () => {
    ops.push("stop");
    session.clock.setPlaying(false);
  },
  togglePlay: () => {
    ops.push("play");
    session.clock.setPlaying(!session.clock.get().playing);
  },
} as unknown as PlaybackOps;

const deps: ExportRunDeps = {
  save: async () => "/out/take.mp4",
  exportVideo: (_v, _p, _t, options, extras) =>
    new Promise((resolve, reject) =>
      runs.push({ options, extras: extras!, finish: (r) => (r instanceof Error ? reject(r) : resolve(r)) }),
    ),
  now: () => 1,
  log: () => {},
};

const media = { get: () => undefined, video: () => null };

function Host() {
  const state = useStore(session.state);
  const derived = session.derived();
  return (
    <EditorExport
      session={session}
      state={state}
      derived={derived}
      playback={playback}
      layout={newFrameLayout()}
      handleScale={1}
      canvasSize={{ w: 640, h: 360 }}
      media={media}
      name="Demo take"
      runDeps={deps}
      storage={null}
    />
  );
}

const result = (): ExportResult =>
  ({
    frames: 150,
    seconds: 2,
    bytes: 2_097_152,
    bitrate: 4_000_000,
    profile: { decode: 0, compose: 0, capture: 0, encoder: 0 },
  }) as ExportResult;

async function openEditor() {
  session = createEditorSession(
    recordingEntry(1_700_000_000_000, { width: 1280, height: 720, systemAudio: { file: "s.wav", offsetMs: 0 } }),
    "/v",
    world.deps(),
    { onBack: () => {}, onRenamed: () => {} },
  );
  world.project.reject(MISSING);
  world.mouse.resolve({ samples: [], clicks: [], keys: [] });
  world.layer("system").resolve(fakeLayer("system"));
  await act(() => vi.advanceTimersByTimeAsync(0));
  world.videos[0].loaded(5);
  await act(() => vi.advanceTimersByTimeAsync(0));
  render(<Host />);
}

const clickButton = (name: string) => act(async () => fireEvent.click(screen.getByRole("button", { name })));

beforeEach(() => {
  vi.useFakeTimers();
  world = new World();
  ops = [];
  runs = [];
});
afterEach(() => {
  cleanup();
  session.close();
  vi.useRealTimers();
});

it("exports the editor's edit with playback stopped and the export flag on, then resumes and reopens choosing", async () => {
  await openEditor();
  expect(screen.queryByRole("dialog")).toBeNull();
  act(() => session.openExport());
  session.clock.setPlaying(true);

  await clickButton("Export MP4");
  expect(runs).toHaveLength(1);
  const { options, extras } = runs[0];
  // The native size: the picture lands unscaled inside the default padding.
  expect(options).toMatchObject({
    width: 1490,
    height: 838,
    path: "/out/take.mp4",
    sourceUrl: "asset:///v/rec-1700000000000.mp4",
  });
  expect(options.entries).toEqual(session.derived().timeline.entries);
  expect(extras.audio).toEqual([{ buffer: session.state.get().layers[0].buffer, startVideoSec: 0, volume: 1 }]);
  expect(ops).toEqual(["stop"]);
  expect(session.state.get().exporting).toBe(true);

  act(() => options.onProgress!(0.42, "Rendering · 0:03 left"));
  expect((document.querySelector(".progress-bar > div") as HTMLElement).style.width).toBe("42%");
  expect(screen.getByText("Rendering · 0:03 left")).toBeTruthy();

  await act(async () => runs[0].finish(result()));
  expect(session.state.get().exporting).toBe(false);
  expect(ops).toEqual(["stop", "play"]);
  expect(screen.getByText("✓ Export complete")).toBeTruthy();
  expect(screen.getByText("/out/take.mp4")).toBeTruthy();

  await clickButton("Close");
  expect(session.state.get().exportOpen).toBe(false);
  act(() => session.openExport());
  expect(screen.getByRole("button", { name: "Export MP4" })).toBeTruthy();
});

it.each([
  ["a cancel returns to choosing with no error", "cancelled", null],
  [
    "a failure shows its error, still there when the dialog reopens",
    "video encoder returned 3 of 5 frames",
    "Error: video encoder returned 3 of 5 frames",
  ],
])("%s", async (_name, message, shown) => {
  await openEditor();
  act(() => session.openExport());
  await clickButton("Export MP4");
  await clickButton("Cancel");
  expect(runs[0].options.cancelToken!.cancelled).toBe(true);
  await act(async () => runs[0].finish(new Error(message)));
  expect(session.state.get().exporting).toBe(false);
  // The take was not playing, so nothing resumes.
  expect(ops).toEqual(["stop"]);
  await clickButton("Cancel");
  act(() => session.openExport());
  expect(document.querySelector(".exp-error")?.textContent ?? null).toBe(shown);
  expect(screen.getByRole("button", { name: "Export MP4" })).toBeTruthy();
});

it("cancels a running export when the editor closes", async () => {
  await openEditor();
  act(() => session.openExport());
  await clickButton("Export MP4");
  cleanup();
  expect(runs[0].options.cancelToken!.cancelled).toBe(true);
});

it("hands the export the asset URLs of the videos the sections and the background play, so they are decoded in order", async () => {
  await openEditor();
  const media = (file: string, kind: "image" | "video") => ({ file, kind, caption: "" });
  act(() =>
    session.update((s) => ({
      ...s,
      inserts: [
        {
          ...s.inserts[0],
          ...sectionDefaults(),
          id: "s1",
          media: [media("rec-1.media-2.mp4", "video"), media("rec-1.media-3.png", "image")],
        },
      ],
      style: { ...s.style, background: "vid:rec-1.media-4.webm" },
    })),
  );
  act(() => session.openExport());
  await clickButton("Export MP4");
  const { extras } = runs[0];
  expect(extras.mediaUrls).toEqual({
    "rec-1.media-2.mp4": recordingFileUrl("/v", "rec-1.media-2.mp4"),
    "rec-1.media-4.webm": recordingFileUrl("/v", "rec-1.media-4.webm"),
  });
});
