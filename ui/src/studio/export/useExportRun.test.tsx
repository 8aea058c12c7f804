// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { expect, it } from "vitest";
import type { ExportOptions, ExportResult } from "../../export";
import { buildEditTimeline } from "../../model/editList";
import { referenceComposeInput } from "../../testing/reference";
import type { ExportRunDeps, ExportRunInputs } from "./runExport";
import { useExportRun } from "./useExportRun";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The studio's inputs for an export of a 10-s take.
function exportInputs(): ExportRunInputs {
  const compose = referenceComposeInput();
  const media = { pause() {}, paused: true, currentTime: 0, duration: 10, videoWidth: 1, videoHeight: 1 };
  return {
    compose,
    track: compose.track,
    video: Object.assign(new EventTarget(), media, { play: async () => {} }),
    pictureSize: { w: 1920, h: 1080 },
    sourceOffset: { x: 0, y: 0 },
    aspect: 16 / 9,
    recordingName: "take",
    timeline: buildEditTimeline([{ start: 0, end: 10, speed: 1 }]),
    sourceUrl: "asset://rec.mp4",
    layers: [],
    audioElements: new Map(),
    webcamElement: null,
    webcamTake: null,
    media: { get: () => undefined, video: () => null },
    playing: false,
    stopPlayback() {},
    resumePlayback() {},
  } as unknown as ExportRunInputs;
}

it("runs one export at a time, cancels through its token, and opens on the choosing state", async () => {
  const inputs = exportInputs();
  const runs: ExportOptions[] = [];
  let finish: (r: ExportResult | Error) => void = () => {};
  const deps: ExportRunDeps = {
    save: async () => "/out.mp4",
    exportVideo: (_v, _p, _t, options) => {
      runs.push(options);
      return new Promise((resolve, reject) => (finish = (r) => (r instanceof Error ? reject(r) : resolve(r))));
    },
    now: () => 1,
    log: () => {},
  };
  const { result } = renderHook(() => useExportRun(() => inputs, deps));
  const choice = { height: "source" as const, fps: 30 as const, quality: "high" as const, sharpen: 0 };

  await act(async () => result.current.start(choice));
  await act(async () => result.current.start(choice));
  expect(runs).toHaveLength(1);
  expect(result.current.state.running).toBe(true);

  act(() => result.current.cancel());
  expect(runs[0].cancelToken!.cancelled).toBe(true);
  await act(async () => finish(new Error("cancelled")));
  expect(result.current.state).toMatchObject({ running: false, error: null, donePath: null });

  await act(async () => result.current.start(choice));
  expect(runs).toHaveLength(2);
  await act(async () =>
    finish({
      frames: 300,
      seconds: 5,
      bytes: 1_048_576,
      bitrate: 1,
      profile: { decode: 0, compose: 0, capture: 0, encoder: 0 },
    } as ExportResult),
  );
  expect(result.current.state).toMatchObject({
    running: false,
    donePath: "/out.mp4",
    doneNote: "1920×1080 · 30 fps · 1.0 MB · H.264 · this window",
  });
  act(() => result.current.open());
  expect(result.current.state).toMatchObject({ donePath: null, doneNote: null });
});

it("shows a running export's progress a few times a second, and each new stage at once", async () => {
  const inputs = exportInputs();
  let report: NonNullable<ExportOptions["onProgress"]> = () => {};
  let finish: () => void = () => {};
  const deps: ExportRunDeps = {
    save: async () => "/out.mp4",
    exportVideo: (_v, _p, _t, options) => {
      report = options.onProgress!;
      return new Promise((_resolve, reject) => (finish = () => reject(new Error("cancelled"))));
    },
    now: () => 1,
    log: () => {},
  };
  let nowMs = 0;
  const { result } = renderHook(() =>
    useExportRun(
      () => inputs,
      deps,
      undefined,
      () => nowMs,
    ),
  );
  const choice = { height: "source" as const, fps: 30 as const, quality: "high" as const, sharpen: 0 };
  const shown: [number, string][] = [];
  const at = (ms: number, progress: number, stage: string) => {
    nowMs = ms;
    act(() => report(progress, stage));
    const { progress: p, stage: s } = result.current.state;
    if (shown.at(-1)?.[0] !== p || shown.at(-1)?.[1] !== s) shown.push([p, s]);
  };

  await act(async () => result.current.start(choice));
  // The engine's reports every 120 ms while it renders, then the stages after the frames.
  for (let i = 0; i <= 10; i++) at(1000 + i * 120, (10 + i) / 100, `Rendering · 0:${40 - i} left`);
  at(2250, 0.94, "Finalizing video");
  at(2260, 0.96, "Writing file");
  expect(shown).toEqual([
    [0.1, "Rendering · 0:40 left"],
    [0.15, "Rendering · 0:35 left"],
    [0.2, "Rendering · 0:30 left"],
    [0.94, "Finalizing video"],
    [0.96, "Writing file"],
  ]);
  await act(async () => finish());
  expect(result.current.state).toMatchObject({ running: false, error: null });

  // A new run starts its pacing afresh: its first report shows, however soon after the last.
  await act(async () => result.current.start(choice));
  expect(result.current.state).toMatchObject({ running: true, progress: 0, stage: "Preparing" });
  at(2300, 0.06, "Writing file");
  expect(result.current.state).toMatchObject({ progress: 0.06, stage: "Writing file" });
});
