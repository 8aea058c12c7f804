// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { buildEditTimeline } from "../../model/editList";
import { normalizeZoomBlock, type ZoomBlock } from "../../model/elements/zoom";
import { useStudioTimeline, type StudioTimelineInput } from "./useStudioTimeline";

afterEach(() => document.documentElement.style.removeProperty("--tl-mic"));

const data = new Float32Array(100).fill(0.25);
const buffer = { sampleRate: 10, length: 100, numberOfChannels: 1, duration: 10, getChannelData: () => data };
const layer = (kind: "mic" | "system") => ({
  kind,
  label: "",
  url: "",
  startVideoSec: 0,
  duration: 10,
  enabled: true,
  volume: 1,
  gate: 0,
  normalize: false,
  raw: buffer as unknown as AudioBuffer,
  buffer: buffer as unknown as AudioBuffer,
});

const input: StudioTimelineInput = {
  zooms: [normalizeZoomBlock({ id: "z", start: 1, end: 2 }) as ZoomBlock],
  blurs: [],
  cams: [],
  webcamSegs: [],
  pops: [],
  fx: [],
  texts: [],
  inserts: [],
  clips: [{ id: "c", start: 0, end: 10, speed: 1 }],
  clicks: [{ t: 4, x: 0, y: 0, button: 0 }],
  layers: [layer("mic"), layer("system")],
  edit: buildEditTimeline([{ start: 0, end: 10 }]),
  duration: 10,
};

it("keeps every list while only the playhead moves, and colours lanes from the theme", () => {
  document.documentElement.style.setProperty("--tl-mic", " #abcdef ");
  const { result, rerender } = renderHook((p: StudioTimelineInput) => useStudioTimeline(p), { initialProps: input });
  const first = result.current;
  expect(first.lanes.map((l) => [l.label, l.color])).toEqual([
    ["Mic", "#abcdef"],
    ["System", "#3a57a5"],
  ]);
  expect(first.clicks).toEqual([{ t: 4 }]);
  rerender({ ...input });
  for (const key of ["rows", "clips", "holds", "clicks", "lanes"] as const) expect(result.current[key]).toBe(first[key]);
  rerender({ ...input, zooms: [] });
  expect(result.current.rows).toEqual([]);
  expect(result.current.lanes).toBe(first.lanes);
});
