// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { expect, it } from "vitest";
import type { ExportOptions, ExportResult } from "../../export";
import { buildEditTimeline } from "../../model/editList";
import { referenceComposeInput } from "../../testing/reference";
import type { ExportRunDeps, ExportRunInputs } from "./runExport";
import { useExportRun } from "./useExportRun";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

it("runs one export at a time, cancels through its token, and opens on the choosing state", async () => {
  const compose = referenceComposeInput();
  const media = { pause() {}, paused: true, currentTime: 0, duration: 10, videoWidth: 1, videoHeight: 1 };
  const inputs = {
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
