import { describe, expect, it } from "vitest";
import { buildEditTimeline } from "../../model/editList";
import { sectionDefaults, type Section } from "../../model/elements/section";
import type { PointerTrack } from "../../render/types";
import { aspectPresets, aspectRatio } from "./aspect";
import { drawingTrack, editTimeline, editorFps, pictureSize, webcamRange } from "../ops";
import { defaultStyle } from "../../model/style";
import type { RecordingMeta } from "../../bridge/types";
import { shownOutputTime, sourceOffsetOf } from "./derived";

const picture = { w: 1280, h: 720 };

describe("aspect ratio", () => {
  it.each([
    ["custom", { w: 4, h: 1 }, 4],
    ["custom", { w: 0, h: 0 }, 1],
    ["9:16", { w: 16, h: 9 }, 9 / 16],
    ["21:9", { w: 16, h: 9 }, 21 / 9],
    ["auto", { w: 16, h: 9 }, 1280 / 720],
    ["3:2", { w: 16, h: 9 }, 1280 / 720],
  ])("%s with %j is %d", (key, custom, ratio) => {
    expect(aspectRatio(key, custom, picture)).toBeCloseTo(ratio, 9);
  });

  it("lists the presets in the Canvas tab's order", () => {
    expect(aspectPresets.map((p) => p.key)).toEqual(["auto", "16:9", "9:16", "1:1", "4:3", "4:5", "21:9", "custom"]);
  });
});

describe("picture", () => {
  const meta = { width: 1920, height: 1080, crop: { x: 100, y: 50, width: 800, height: 600 } } as RecordingMeta;
  it.each([
    [null, { w: 800, h: 600 }, { x: 100, y: 50 }],
    [
      { x: 10, y: 20, w: 300, h: 200 },
      { w: 300, h: 200 },
      { x: 110, y: 70 },
    ],
  ])("project crop %j", (crop, size, offset) => {
    expect(pictureSize({ meta, crop })).toEqual(size);
    expect(sourceOffsetOf(meta, crop)).toEqual(offset);
  });

  it("shifts the drawing track into the cropped picture and keeps the keys of the overlay's mode", () => {
    const track: PointerTrack = {
      t: Float64Array.of(0, 1),
      x: Float64Array.of(100, 200),
      y: Float64Array.of(50, 60),
      buttons: Uint8Array.of(0, 0),
      clicks: [{ t: 1, x: 200, y: 60, button: 0 }],
      keys: [{ t: 0.5, mods: 1, key: "S" }],
    };
    const base = defaultStyle();
    const style = { ...base, cursorSmoothing: 0, keystrokes: { ...base.keystrokes, mode: "shortcuts" } };
    const drawn = drawingTrack({ track, style, crop: { x: 30, y: 10, w: 100, h: 100 } })!;
    expect([...drawn.x, ...drawn.y]).toEqual([70, 170, 40, 50]);
    expect(drawn.clicks).toEqual([{ t: 1, x: 170, y: 50, button: 0 }]);
    expect(drawn.keys).toHaveLength(1);
    expect(track.x[0]).toBe(100);
  });
});

describe("times", () => {
  const section: Section = { ...sectionDefaults(), id: "s", kind: "title", at: 2, duration: 1.5, mode: "between" } as Section;

  it("shows the section's output start plus its local time during its preview", () => {
    const timeline = buildEditTimeline([{ start: 0, end: 5, speed: 1 }], [section]);
    expect(shownOutputTime(timeline, 2, { id: "s", local: 0.5 })).toBe(2.5);
    expect(shownOutputTime(timeline, 3, null)).toBe(4.5);
  });

  it("plays the whole video when no clip is left", () => {
    expect(editTimeline({ clips: [], inserts: [], duration: 7 }).outDuration).toBe(7);
  });

  it.each([
    [30, 30],
    [59.94, 60],
    [0, 30],
    [NaN, 30],
    [0.2, 1],
  ])("a recording at %d fps steps at %d", (fps, rate) => {
    expect(editorFps({ meta: { fps } as RecordingMeta })).toBe(rate);
  });

  it.each([
    [{ url: "u", startVideoSec: -0.4, duration: 5 }, 10, { start: 0, end: 4.6 }],
    [{ url: "u", startVideoSec: 2, duration: 30 }, 10, { start: 2, end: 10 }],
    [null, 10, null],
  ])("webcam take %j", (take, duration, range) => {
    const r = webcamRange({ webcamTake: take, duration });
    if (range === null) expect(r).toBeNull();
    else {
      expect(r!.start).toBeCloseTo(range.start, 9);
      expect(r!.end).toBeCloseTo(range.end, 9);
    }
  });
});
