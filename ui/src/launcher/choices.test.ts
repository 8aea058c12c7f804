import { describe, expect, it } from "vitest";
import { monitorEntry } from "../testing/monitors";
import type { WindowEntry } from "../bridge/types";
import {
  keptMonitorIndex,
  keptWindow,
  pieceRanges,
  pillMonitor,
  pillPlacement,
  recordOptions,
  recordedArea,
  recordingMonitor,
  shortDeviceName,
  usableRegion,
  type RecordChoices,
} from "./choices";

const monitor = monitorEntry;

// Side by side: 1 on the left (primary), 2 on the right.
const sideBySide = [monitor(1, 0, 0, { isPrimary: true }), monitor(2, 1920, 0)];
// Stacked: 1 on top, 2 below it, the same horizontal span.
const stacked = [monitor(1, 0, 0, { isPrimary: true }), monitor(2, 0, 1080)];
const win = (hwnd: number, x: number, y: number): WindowEntry => ({ hwnd, title: `w${hwnd}`, x, y, width: 800, height: 600 });

describe("which monitor and window stay chosen", () => {
  it.each([
    ["the chosen one while listed", sideBySide, 2, 2],
    ["the primary when the chosen one is gone", [monitor(3, 0, 0), monitor(4, 0, 0, { isPrimary: true })], 2, 4],
    ["the first without a primary", [monitor(5, 0, 0), monitor(6, 0, 0)], 2, 5],
    ["the old choice with no monitor at all", [], 2, 2],
  ])("%s", (_, monitors, chosen, kept) => {
    expect(keptMonitorIndex(monitors, chosen)).toBe(kept);
  });

  it.each([
    [[win(7, 0, 0), win(8, 0, 0)], 8, 8],
    [[win(7, 0, 0), win(8, 0, 0)], 9, 7],
    [[win(7, 0, 0)], null, 7],
    [[], 8, null],
  ])("windows %j with %s chosen keep %s", (windows, chosen, kept) => {
    expect(keptWindow(windows, chosen)).toBe(kept);
  });

  it("window mode records from the primary monitor, not the chosen one", () => {
    expect(recordingMonitor("window", sideBySide, 2)?.index).toBe(1);
    expect(recordingMonitor("monitor", sideBySide, 2)?.index).toBe(2);
    expect(recordingMonitor("region", sideBySide, 9)?.index).toBe(1);
    expect(recordingMonitor("monitor", [], 1)).toBeNull();
  });
});

describe("the recorded area and the pill's monitor", () => {
  const second = sideBySide[1];

  it.each([
    ["a whole monitor", "monitor", null, null, { x: 1920, y: 0, width: 1920, height: 1080 }, null],
    [
      "an area, moved by its monitor's corner",
      "region",
      null,
      { x: 10, y: 20, width: 300, height: 200 },
      { x: 1930, y: 20, width: 300, height: 200 },
      null,
    ],
    ["an area mode with no region yet", "region", null, null, { x: 1920, y: 0, width: 1920, height: 1080 }, null],
    ["a listed window, followed by the border", "window", 8, null, { x: 2000, y: 100, width: 800, height: 600 }, 8],
  ] as const)("%s", (_, mode, chosenWindow, region, rect, hwnd) => {
    expect(recordedArea(mode, second, [win(8, 2000, 100)], chosenWindow, region)).toEqual({ rect, hwnd });
  });

  it("a window that is no longer listed has no area", () => {
    expect(recordedArea("window", second, [win(8, 0, 0)], 9, null)).toBeNull();
  });

  it.each([
    ["a window on the second of two side by side", sideBySide, { x: 2000, y: 100, width: 800, height: 600 }, 2],
    ["the lower of two stacked screens", stacked, { x: 100, y: 1300, width: 800, height: 600 }, 2],
    ["the upper of two stacked screens", stacked, { x: 100, y: 100, width: 800, height: 600 }, 1],
    ["a centre on the right edge belongs to the next monitor", sideBySide, { x: 1520, y: 0, width: 800, height: 600 }, 2],
    ["a centre off every monitor falls back", sideBySide, { x: 5000, y: 0, width: 100, height: 100 }, 1],
  ])("%s", (_, monitors, rect, index) => {
    expect(pillMonitor(monitors, rect, monitors[0])?.index).toBe(index);
  });

  it("without an area the pill stays on the recording's monitor", () => {
    expect(pillMonitor(sideBySide, null, sideBySide[1])?.index).toBe(2);
  });

  it.each([
    ["scale 1, centred 14 px above the work area's bottom", monitor(1, 0, 0), 1, { x: 774, y: 966, width: 372, height: 60 }],
    ["scale 1.5 in physical pixels", monitor(2, 1920, 0), 1.5, { x: 1920 + 681, y: 1040 - 90 - 21, width: 558, height: 90 }],
    [
      "a work area above a bottom bar, offset from the monitor",
      monitor(1, 0, 0, { workX: 60, workY: 30, workWidth: 1860, workHeight: 1000 }),
      1,
      { x: 60 + 744, y: 30 + 1000 - 60 - 14, width: 372, height: 60 },
    ],
    [
      "no reported work area: the monitor's rectangle",
      monitor(1, 0, 0, { workWidth: 0, workHeight: 0 }),
      1,
      { x: 774, y: 1006, width: 372, height: 60 },
    ],
  ])("%s", (_, m, scale, spot) => {
    expect(pillPlacement(m, scale)).toEqual(spot);
  });
});

describe("start options", () => {
  const base: RecordChoices = {
    mode: "monitor",
    chosenMonitor: 2,
    chosenWindow: 77,
    region: { x: 1, y: 2, width: 30, height: 40 },
    fps: 30,
    mic: true,
    micDevice: "USB Mic",
    systemAudio: false,
    keystrokes: true,
  };
  const shared = { fps: 30, mic: true, micDevice: "USB Mic", systemAudio: false, keystrokes: true };

  it.each([
    ["monitor", { mode: "monitor", monitorIndex: 2, ...shared }],
    ["window", { mode: "window", windowHwnd: 77, ...shared }],
    ["region", { mode: "region", monitorIndex: 2, region: { x: 1, y: 2, width: 30, height: 40 }, ...shared }],
  ] as const)("%s mode sends only its own fields", (mode, options) => {
    expect(recordOptions({ ...base, mode })).toEqual(options);
  });

  it.each([
    [true, "", null],
    [false, "USB Mic", null],
    [true, "USB Mic", "USB Mic"],
  ])("microphone %s with device %j sends %j", (mic, micDevice, sent) => {
    expect(recordOptions({ ...base, mic, micDevice }).micDevice).toBe(sent);
  });
});

describe("small rules", () => {
  it.each([
    [null, false],
    [{ x: 0, y: 0, width: 8, height: 500 }, false],
    [{ x: 0, y: 0, width: 500, height: 8 }, false],
    [{ x: 0, y: 0, width: 9, height: 9 }, true],
  ])("region %j is usable: %s", (region, usable) => {
    expect(usableRegion(region)).toBe(usable);
  });

  it.each([
    ["Built-in", "Built-in"],
    ["x".repeat(44), "x".repeat(44)],
    ["x".repeat(45), "x".repeat(44) + "…"],
    // Counted in characters: the emoji is not split into half a pair.
    ["🎤".repeat(45), "🎤".repeat(44) + "…"],
  ])("device name %j is shown as %j", (name, shown) => {
    expect(shortDeviceName(name)).toBe(shown);
  });

  const MiB = 1024 * 1024;
  it.each([
    [0, []],
    [1, [[0, 1]]],
    [
      8 * MiB,
      [
        [0, 4 * MiB],
        [4 * MiB, 8 * MiB],
      ],
    ],
    [
      9 * MiB,
      [
        [0, 4 * MiB],
        [4 * MiB, 8 * MiB],
        [8 * MiB, 9 * MiB],
      ],
    ],
  ])("%d bytes go in pieces %j", (size, ranges) => {
    expect(pieceRanges(size, 4 * MiB)).toEqual(ranges);
  });
});
