import { describe, expect, it, vi } from "vitest";
import {
  COUNTDOWN_OPTIONS,
  NOTHING,
  PICKER_OPTIONS,
  PROMPTER_OPTIONS,
  borderOptions,
  countdownSquare,
  openCountdown,
  openRecordingBorder,
  openRegionPicker,
  openTeleprompter,
  type WindowLayer,
} from "./overlays";
import { FakeLayer } from "../testing/fakeWindowLayer";
import { ringShape } from "../base/windowShape";

const overlay = {
  url: "index.html",
  visible: false,
  decorations: false,
  transparent: true,
  shadow: false,
  skipTaskbar: true,
  alwaysOnTop: true,
};

describe("creation options", () => {
  it.each([
    ["picker", PICKER_OPTIONS, { ...overlay, resizable: false }],
    [
      "prompter",
      PROMPTER_OPTIONS,
      { ...overlay, title: "Pelko Prompter", width: 560, height: 380, minWidth: 320, minHeight: 180, resizable: true },
    ],
    ["border in window mode", borderOptions(917), { ...overlay, url: "index.html?hwnd=917", resizable: false, focus: false }],
    ["border otherwise", borderOptions(null), { ...overlay, resizable: false, focus: false }],
    ["countdown", COUNTDOWN_OPTIONS, { ...overlay, resizable: false, focus: false }],
  ])("%s", (_, options, expected) => {
    expect(options).toEqual(expected);
  });
});

describe("the countdown square", () => {
  it.each([
    [
      { x: 0, y: 0, width: 1920, height: 1080 },
      { x: 690, y: 270, side: 540 },
    ],
    [
      { x: 1920, y: 0, width: 1280, height: 1024 },
      { x: 2304, y: 256, side: 512 },
    ],
    // Never smaller than 96, even over a tiny region, and still centred on it.
    [
      { x: 100, y: 100, width: 60, height: 150 },
      { x: 82, y: 127, side: 96 },
    ],
    // Odd sizes round the side and the position.
    [
      { x: 0, y: 0, width: 301, height: 400 },
      { x: 75, y: 125, side: 151 },
    ],
  ])("over %o", (rect, square) => {
    expect(countdownSquare(rect)).toEqual(square);
  });
});

const monitor = { x: 1920, y: -200, width: 2560, height: 1440 };
const rect = { x: 100, y: 50, width: 1, height: 720 };

describe("opening the overlays", () => {
  it("the picker covers the monitor and is shown cut to nothing, for its page to reveal, then takes the focus", async () => {
    const layer = new FakeLayer();
    const window = await openRegionPicker(monitor, { windows: layer });
    expect(window?.label).toBe("picker");
    expect(layer.steps).toEqual([
      `create picker ${JSON.stringify(PICKER_OPTIONS)}`,
      "position picker 1920,-200 physical",
      "size picker 2560x1440 physical",
      `shape picker ${JSON.stringify(NOTHING)}`,
      "show picker",
      "focus picker",
    ]);
  });

  it.each([
    ["picker", (windows: WindowLayer) => openRegionPicker(monitor, { windows })],
    ["recborder", (windows: WindowLayer) => openRecordingBorder(rect, null, { windows })],
    ["countdown", (windows: WindowLayer) => openCountdown(rect, { windows })],
  ])("an open %s is closed before the new one is created", async (label, open) => {
    const layer = new FakeLayer();
    layer.open.add(label);
    await open(layer);
    expect(layer.steps[0]).toBe(`close ${label}`);
    expect(layer.steps[1]).toMatch(new RegExp(`^create ${label} `));
  });

  it("the prompter is excluded, shown, excluded again and focused", async () => {
    const layer = new FakeLayer();
    await openTeleprompter({ windows: layer });
    expect(layer.steps).toEqual([
      `create prompter ${JSON.stringify(PROMPTER_OPTIONS)}`,
      "exclude prompter",
      "show prompter",
      "exclude prompter",
      "focus prompter",
    ]);
  });

  it("an open prompter is shown and focused instead of created", async () => {
    const layer = new FakeLayer();
    layer.open.add("prompter");
    const window = await openTeleprompter({ windows: layer });
    expect(window?.label).toBe("prompter");
    expect(layer.steps).toEqual(["show prompter", "focus prompter"]);
  });

  it("the border lets clicks through and sits on the recorded rectangle, at least 2 pixels each way", async () => {
    const layer = new FakeLayer();
    await openRecordingBorder(rect, 917, { windows: layer });
    expect(layer.steps).toEqual([
      `create recborder ${JSON.stringify(borderOptions(917))}`,
      "exclude recborder",
      "ignore cursor recborder true",
      "position recborder 100,50 physical",
      "size recborder 2x720 physical",
      `shape recborder ${JSON.stringify([{ x: 0, y: 0, width: 2, height: 720 }])}`,
      "show recborder",
      "exclude recborder",
    ]);
  });

  it.each([
    [1, 1920, 1080],
    [1.5, 1280, 720],
  ])("at scale %s the border is cut to its lines in CSS pixels before it is shown", async (scale, width, height) => {
    const layer = new FakeLayer();
    layer.scale = scale;
    await openRecordingBorder({ x: 0, y: 0, width: 1920, height: 1080 }, null, { windows: layer });
    const steps = layer.steps.filter((step) => /^(size|shape|show) /.test(step));
    expect(steps).toEqual([
      "size recborder 1920x1080 physical",
      `shape recborder ${JSON.stringify(ringShape(width, height))}`,
      "show recborder",
    ]);
  });

  it("the countdown is excluded, sized, centred and shown cut to nothing, for its page to reveal", async () => {
    const layer = new FakeLayer();
    await openCountdown({ x: 0, y: 0, width: 1920, height: 1080 }, { windows: layer });
    expect(layer.steps).toEqual([
      `create countdown ${JSON.stringify(COUNTDOWN_OPTIONS)}`,
      "exclude countdown",
      "size countdown 540x540 physical",
      "position countdown 690,270 physical",
      `shape countdown ${JSON.stringify(NOTHING)}`,
      "show countdown",
    ]);
  });

  it.each([
    ["picker", (windows: WindowLayer) => openRegionPicker(monitor, { windows })],
    ["countdown", (windows: WindowLayer) => openCountdown(rect, { windows })],
  ])("a %s whose shape cannot be set is shown all the same", async (label, open) => {
    const layer = new FakeLayer();
    layer.failing.add(`shape ${label} ${JSON.stringify(NOTHING)}`);
    expect(await open(layer)).not.toBeNull();
    expect(layer.steps).toContain(`show ${label}`);
  });
});

describe("failures", () => {
  it.each([
    ["picker", (o: object) => openRegionPicker(monitor, o), "Picker failed: \"a window with the label 'picker' already exists\""],
    ["prompter", (o: object) => openTeleprompter(o), "Prompter failed: \"a window with the label 'picker' already exists\""],
  ])("a %s that cannot be created reports the payload as JSON", async (_, open, text) => {
    const layer = new FakeLayer();
    layer.creationError = "a window with the label 'picker' already exists";
    const errors: string[] = [];
    expect(await open({ windows: layer, onError: (e: string) => errors.push(e) })).toBeNull();
    expect(errors).toEqual([text]);
    expect(layer.steps.filter((s) => !s.startsWith("create"))).toEqual([]);
  });

  it.each([
    ["recborder", (o: object) => openRecordingBorder(rect, null, o)],
    ["countdown", (o: object) => openCountdown(rect, o)],
  ])("a %s that cannot be created reports nothing", async (_, open) => {
    const layer = new FakeLayer();
    layer.creationError = "no";
    const errors: string[] = [];
    expect(await open({ windows: layer, onError: (e: string) => errors.push(e) })).toBeNull();
    expect(errors).toEqual([]);
  });

  it("a failed first exclusion of the border is reported, and the border still goes up", async () => {
    const layer = new FakeLayer();
    layer.failing.add("exclude recborder");
    const errors: string[] = [];
    await openRecordingBorder(rect, null, { windows: layer, onError: (e) => errors.push(e) });
    expect(errors).toEqual(["Border overlay could not be hidden from capture: exclude recborder refused"]);
    expect(layer.steps.slice(1)).toEqual([
      "exclude recborder",
      "ignore cursor recborder true",
      "position recborder 100,50 physical",
      "size recborder 2x720 physical",
      `shape recborder ${JSON.stringify([{ x: 0, y: 0, width: 2, height: 720 }])}`,
      "show recborder",
      "exclude recborder",
    ]);
  });

  it("every other failed step is passed over in silence", async () => {
    const layer = new FakeLayer();
    for (const step of ["exclude prompter", "show prompter", "position picker 1920,-200 physical", "show picker"]) {
      layer.failing.add(step);
    }
    const errors: string[] = [];
    await openTeleprompter({ windows: layer, onError: (e) => errors.push(e) });
    await openRegionPicker(monitor, { windows: layer, onError: (e) => errors.push(e) });
    expect(errors).toEqual([]);
    expect(layer.steps.filter((s) => s.startsWith("focus"))).toEqual(["focus prompter", "focus picker"]);
  });

  it.each([
    ["picker", (o: object) => openRegionPicker(monitor, o), `Picker failed: "the window 'picker' was not created within 10 s"`],
    ["prompter", (o: object) => openTeleprompter(o), `Prompter failed: "the window 'prompter' was not created within 10 s"`],
    ["recborder", (o: object) => openRecordingBorder(rect, null, o), null],
    ["countdown", (o: object) => openCountdown(rect, o), null],
  ])("a %s whose creation never ends is given up after 10 s and closed", async (label, open, reported) => {
    vi.useFakeTimers();
    try {
      const layer = new FakeLayer();
      layer.unanswered.add(label);
      const errors: string[] = [];
      const outcome = open({ windows: layer, onError: (e: string) => errors.push(e) }).then(
        (window) => ({ window }),
        (error: unknown) => ({ error }),
      );
      await vi.advanceTimersByTimeAsync(9_999);
      expect(layer.steps.filter((s) => !s.startsWith("create"))).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      // The picker and the prompter report it as a failed creation; the border and the countdown,
      // which a start waits for, reject with it.
      const text = `the window '${label}' was not created within 10 s`;
      expect(await outcome).toEqual(reported ? { window: null } : { error: text });
      expect(errors).toEqual(reported ? [reported] : []);
      expect(layer.steps.filter((s) => !s.startsWith("create"))).toEqual([`close ${label}`]);
      // Turning up after all, it is closed at once, and nothing else is done with it.
      layer.report(label);
      await vi.advanceTimersByTimeAsync(0);
      expect(layer.steps.filter((s) => !s.startsWith("create"))).toEqual([`close ${label}`, `close ${label}`]);
    } finally {
      vi.useRealTimers();
    }
  });
});
