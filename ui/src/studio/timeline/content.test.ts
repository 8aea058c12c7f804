import { describe, expect, it } from "vitest";
import { remapAudioToEdit } from "../../export/audio";
import type { AudioBufferLike } from "../../media/audio";
import { buildEditTimeline } from "../../model/editList";
import { normalizeBlurRegion } from "../../model/elements/blur";
import { normalizeCamera3DBlock } from "../../model/elements/camera3d";
import { normalizeClip, type Clip } from "../../model/elements/clip";
import { normalizeEffect } from "../../model/elements/effect";
import { normalizePopOut } from "../../model/elements/popOut";
import { normalizeSection } from "../../model/elements/section";
import { normalizeTextOverlay } from "../../model/elements/textOverlay";
import { normalizeWebcamSegment } from "../../model/elements/webcamSegment";
import { normalizeZoomBlock } from "../../model/elements/zoom";
import { testLayer } from "../../testing/audioLayers";
import { retimeBlock, timelineClips, timelineHolds, timelineLanes, timelineRows, type ElementLists } from "./content";

const made = <T>(f: (v: unknown) => T | null, v: object): T => {
  const e = f(v);
  if (!e) throw new Error("fixture did not normalise");
  return e;
};

const empty: ElementLists = { zooms: [], blurs: [], cams: [], webcamSegs: [], pops: [], fx: [], texts: [], inserts: [] };

describe("timelineRows", () => {
  const lists: ElementLists = {
    ...empty,
    inserts: [
      made(normalizeSection, { id: "s1", at: 10, duration: 3, mode: "between", kind: "title" }),
      made(normalizeSection, { id: "o1", at: 20, duration: 2, mode: "overlay", kind: "chapter" }),
    ],
    texts: [
      made(normalizeTextOverlay, { id: "t1", start: 1, end: 3, look: "title", text: "**Welcome** to the studio tour\nsecond" }),
      made(normalizeTextOverlay, { id: "t2", start: 4, end: 5, look: "title", text: "  " }),
      made(normalizeTextOverlay, { id: "t3", start: 4, end: 5, look: "nope", text: "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽" }),
    ],
    zooms: [
      made(normalizeZoomBlock, { id: "z1", start: 1, end: 4, scale: 1.8 }),
      made(normalizeZoomBlock, {
        id: "z2",
        start: 2,
        end: 5,
        scale: 2,
        keys: [{ t: 0 }, { t: 0.5 }, { t: 1 }],
      }),
      made(normalizeZoomBlock, { id: "z3", start: 6, end: 6.04 }),
    ],
    pops: [made(normalizePopOut, { id: "p1", start: 1, end: 2 })],
    fx: [
      made(normalizeEffect, { id: "f1", start: 1, end: 2, kind: "sticker", text: "🔥 hot" }),
      made(normalizeEffect, { id: "f2", start: 1, end: 2, kind: "callout" }),
    ],
    blurs: [made(normalizeBlurRegion, { id: "b1", start: 1, end: 1.03 })],
    cams: [
      made(normalizeCamera3DBlock, { id: "c1", start: 1, end: 3, preset: "orbit" }),
      made(normalizeCamera3DBlock, { id: "c2", start: 4, end: 6, preset: "custom" }),
    ],
    webcamSegs: [
      made(normalizeWebcamSegment, { id: "w1", start: 0, end: 1, style: { enabled: false } }),
      made(normalizeWebcamSegment, { id: "w2", start: 1, end: 2, style: { mode: "full" } }),
      made(normalizeWebcamSegment, { id: "w3", start: 2, end: 3, style: { mode: "split", splitSide: "left" } }),
      made(normalizeWebcamSegment, { id: "w4", start: 3, end: 4, style: { mode: "bubble" } }),
    ],
  };
  const edit = buildEditTimeline([{ start: 0, end: 60, speed: 1 }], lists.inserts);
  const rows = timelineRows(lists, edit);
  const row = (label: string) => rows.find((r) => r.label === label)!;
  const labels = (label: string) => row(label).blocks.map((b) => b.label);

  it("lists the rows that have blocks, in order", () => {
    expect(rows.map((r) => [r.kind, r.key, r.label])).toEqual([
      ["insert", undefined, "Sections"],
      ["insert", "overlay", "Overlays"],
      ["text", "text-title", "Title"],
      ["text", "text-other", "Text"],
      ["zoom", undefined, "Zoom"],
      ["pop", undefined, "Pop-out"],
      ["fx", "fx-callout", "Callout"],
      ["fx", "fx-sticker", "Sticker"],
      ["cam", undefined, "3D"],
      ["wcam", undefined, "Camera"],
    ]);
  });

  it("places sections by their span and overlays by their time", () => {
    expect(row("Sections").blocks).toEqual([{ id: "s1", kind: "insert", start: 10, end: 13, label: "Title card" }]);
    expect(row("Overlays").blocks).toEqual([{ id: "o1", kind: "insert", start: 23, end: 25, label: "Chapter" }]);
  });

  it("labels texts by their first line without asterisks, 18 characters (not UTF-16 units)", () => {
    expect(labels("Title")).toEqual(["Welcome to the stu", "Title"]);
    expect(labels("Text")).toEqual(["👍🏽".repeat(18)]);
  });

  it("labels zooms, effects, 3D moves and camera blocks", () => {
    expect(labels("Zoom")).toEqual(["1.8×", "3 pts 2.0×"]);
    expect(labels("Sticker")).toEqual(["🔥 hot"]);
    expect(labels("3D")).toEqual(["Orbit", "3D"]);
    expect(labels("Camera")).toEqual(["Off", "Full", "Split left", "Bubble"]);
  });

  it("leaves out blocks of 0.04 s or less in the camera-like rows", () => {
    expect(row("Zoom").blocks.map((b) => b.id)).toEqual(["z1", "z2"]);
    expect(rows.some((r) => r.label === "Blur")).toBe(false);
  });

  it("maps element times to output time", () => {
    const twice = buildEditTimeline([
      { start: 0, end: 10, speed: 1 },
      { start: 10, end: 20, speed: 2 },
    ]);
    const [z] = timelineRows({ ...empty, zooms: [made(normalizeZoomBlock, { id: "z", start: 8, end: 14 })] }, twice);
    expect(z.blocks[0]).toMatchObject({ start: 8, end: 12 });
  });
});

describe("clips, holds and lanes", () => {
  const clips: Clip[] = [
    made(normalizeClip, { id: "a", start: 0, end: 10, speed: 1 }),
    made(normalizeClip, { id: "b", start: 10, end: 20, speed: 20 }),
  ];

  it("clips sit a hair inside their edges at their clamped speed", () => {
    const edit = buildEditTimeline(clips);
    const [a, b] = timelineClips(clips, edit);
    expect(b.speed).toBe(8);
    expect(a.end).toBeLessThan(10);
    expect(b.start).toBeGreaterThanOrEqual(10);
    expect(b.end).toBeCloseTo(11.25, 5);
  });

  it("holds are the sections between clips", () => {
    const inserts = [
      made(normalizeSection, { id: "s", at: 5, duration: 2, replace: true }),
      made(normalizeSection, { id: "o", at: 5, duration: 2, mode: "overlay" }),
    ];
    const edit = buildEditTimeline([{ start: 0, end: 10 }], inserts);
    expect(timelineHolds(inserts, edit)).toEqual([{ id: "s", start: 5, end: 7, skip: true }]);
  });

  it("lanes span the layer within the video and carry its peaks", () => {
    const data = new Float32Array(1000).fill(0.5);
    const buffer = { sampleRate: 100, length: 1000, numberOfChannels: 1, duration: 10, getChannelData: () => data };
    const layer = {
      kind: "mic" as const,
      label: "Microphone",
      url: "",
      startVideoSec: -1,
      duration: 10,
      enabled: false,
      volume: 1,
      gate: 0,
      normalize: false,
      raw: buffer,
      buffer,
    };
    const [lane] = timelineLanes([layer], buildEditTimeline([{ start: 0, end: 8 }]), 8, { mic: "#111", system: "#222" });
    expect(lane).toMatchObject({ key: "mic", label: "Mic", color: "#111", start: 0, end: 8, enabled: false });
    expect(lane.peaks).toHaveLength(800);
    expect(lane.peaks[0]).toBe(0.5);
  });
});

describe("waveform placement", () => {
  const rate = 8000;
  const fps = 30;
  const sound = (data: Float32Array): AudioBufferLike => ({
    sampleRate: rate,
    length: data.length,
    numberOfChannels: 1,
    duration: data.length / rate,
    getChannelData: () => data,
  });
  const between = (at: number, duration: number) => made(normalizeSection, { id: "s", at, duration, mode: "between" });
  // A 12 s take; the layer, `seconds` long, is silent but for a 10 ms click at `clickSec` of its own time.
  it.each([
    ["no section", [{ start: 0, end: 12 }], [], 0, 12, 5],
    ["a section at 0", [{ start: 0, end: 12 }], [between(0, 3)], 0, 12, 4.23],
    ["a section mid-clip, the sound ending first", [{ start: 0, end: 12 }], [between(6, 2)], 0, 10, 8.5],
    ["audio starting after the video", [{ start: 0, end: 12 }], [between(2, 1.5)], 1.5, 10.5, 3],
    ["audio starting before the video", [{ start: 0, end: 12 }], [], -0.7, 12.7, 6],
    [
      "a 2× clip after a cut, the sound ending first",
      [
        { start: 0, end: 3, speed: 1 },
        { start: 4, end: 12, speed: 2 },
      ],
      [],
      0,
      11,
      9.2,
    ],
  ])(
    "with %s a click lands under its peak, where the export plays it",
    (_, clipSpans, inserts, startVideoSec, seconds, clickSec) => {
      const data = new Float32Array(Math.round(seconds * rate));
      const at = Math.round(clickSec * rate);
      data.fill(0.8, at, at + rate / 100);
      const layer = testLayer(sound(data), { startVideoSec });
      const edit = buildEditTimeline(clipSpans, inserts);
      const [lane] = timelineLanes([layer], edit, 12, { mic: "#111", system: "#222" });

      // Where the export's sound has the click: the layer laid out in source time, then re-timed.
      const source = new Float32Array(12 * rate);
      for (let i = 0; i < source.length; i++) source[i] = data[i - Math.round(startVideoSec * rate)] ?? 0;
      const out = remapAudioToEdit(sound(source), edit.entries, 0, fps, (_c, length) => sound(new Float32Array(length)));
      const played = out.getChannelData(0).findIndex((v) => v > 0.5) / rate;

      // Where the lane draws its loudest bar: bin k of c is stretched over the bar from start to end.
      const k = lane.peaks.indexOf(Math.max(...lane.peaks));
      const bin = (lane.end - lane.start) / lane.peaks.length;
      expect(lane.peaks[k]).toBeCloseTo(0.8, 6);
      expect(Math.abs(lane.start + k * bin - played)).toBeLessThanOrEqual(bin);
      // Nothing else in the lane is loud.
      expect(lane.peaks.filter((p) => p > 0.1).length).toBeLessThanOrEqual(3);
    },
  );

  it("draws silence over a section the video pauses for", () => {
    const buffer = sound(new Float32Array(12 * rate).fill(0.5));
    const edit = buildEditTimeline([{ start: 0, end: 12 }], [between(6, 2)]);
    const [lane] = timelineLanes([testLayer(buffer)], edit, 12, { mic: "#111", system: "#222" });
    expect([lane.start, lane.end]).toEqual([0, 14]);
    const bin = 14 / lane.peaks.length;
    const quiet = lane.peaks.flatMap((p, k) => (p === 0 ? [k * bin] : []));
    expect(quiet[0]).toBeCloseTo(6, 1);
    expect(quiet.at(-1)).toBeCloseTo(8 - bin, 1);
    expect(quiet.length).toBeGreaterThan(100);
  });
});

describe("retimeBlock", () => {
  const clipSpans = [
    { start: 0, end: 10, speed: 1 },
    { start: 10, end: 30, speed: 2 },
  ];

  it("slides a between section by its body, keeping its duration", () => {
    const inserts = [
      made(normalizeSection, { id: "s", at: 14, duration: 3 }),
      made(normalizeSection, { id: "t", at: 20, duration: 1 }),
    ];
    const edit = buildEditTimeline(clipSpans, inserts);
    // Output: 0–10 clip, 10–12 (14 s at 2×), section 12–15.
    expect(edit.insertSpan("s")).toEqual({ start: 12, end: 15 });
    const r = retimeBlock({ ...empty, inserts }, { edit, clipSpans, duration: 30 }, "s", { start: 16, end: 19 });
    // Four output seconds later at 2×: eight source seconds later, now after "t".
    expect(r?.inserts?.map((s) => [s.id, s.at, s.duration])).toEqual([
      ["t", 20, 1],
      ["s", 22, 3],
    ]);
    const clamped = retimeBlock({ ...empty, inserts }, { edit, clipSpans, duration: 30 }, "s", { start: 40 });
    expect(clamped?.inserts?.find((s) => s.id === "s")?.at).toBe(30);
  });

  it("sets a between section's duration from its right edge, never below 0.5 s", () => {
    const inserts = [made(normalizeSection, { id: "s", at: 5, duration: 3 })];
    const edit = buildEditTimeline(clipSpans, inserts);
    const ctx = { edit, clipSpans, duration: 30 };
    expect(retimeBlock({ ...empty, inserts }, ctx, "s", { end: 10 })?.inserts?.[0].duration).toBe(5);
    expect(retimeBlock({ ...empty, inserts }, ctx, "s", { end: 5.1 })?.inserts?.[0].duration).toBe(0.5);
  });

  it("moves an overlay section keeping its duration, and resizes it from either edge", () => {
    const inserts = [made(normalizeSection, { id: "o", at: 4, duration: 2, mode: "overlay" })];
    const edit = buildEditTimeline(clipSpans, inserts);
    const ctx = { edit, clipSpans, duration: 30 };
    const lists = { ...empty, inserts };
    expect(retimeBlock(lists, ctx, "o", { start: 11, end: 12.5 })?.inserts?.[0]).toMatchObject({ at: 12, duration: 2 });
    expect(retimeBlock(lists, ctx, "o", { start: 5 })?.inserts?.[0]).toMatchObject({ at: 5, duration: 1 });
    expect(retimeBlock(lists, ctx, "o", { end: 4.2 })?.inserts?.[0]).toMatchObject({ at: 4, duration: 0.5 });
  });

  it("maps an element across a 2× clip back to source time", () => {
    const edit = buildEditTimeline(clipSpans);
    const lists = { ...empty, texts: [made(normalizeTextOverlay, { id: "x", start: 2, end: 4 })] };
    const r = retimeBlock(lists, { edit, clipSpans, duration: 30 }, "x", { start: 9, end: 11 });
    expect(r?.texts?.[0]).toMatchObject({ start: 9, end: 12 });
    expect(Object.keys(r ?? {})).toEqual(["texts"]);
  });

  it("patches the first list holding the id, and answers null for an unknown id", () => {
    const edit = buildEditTimeline(clipSpans);
    const lists = {
      ...empty,
      blurs: [made(normalizeBlurRegion, { id: "d", start: 1, end: 2 })],
      fx: [made(normalizeEffect, { id: "d", start: 1, end: 2, kind: "trace" })],
    };
    const r = retimeBlock(lists, { edit, clipSpans, duration: 30 }, "d", { end: 3 });
    expect(r).toEqual({ blurs: [{ ...lists.blurs[0], end: 3 }] });
    expect(retimeBlock(lists, { edit, clipSpans, duration: 30 }, "nothing", { end: 3 })).toBeNull();
  });
});
