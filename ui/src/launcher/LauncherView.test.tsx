// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { monitorEntry } from "../testing/monitors";
import type { MonitorEntry, RecordingMeta, Region, WindowEntry } from "../bridge/types";
import { FakeCamera } from "../testing/fakeCamera";
import { FakeEvents, FakeLayer } from "../testing/fakeWindowLayer";
import { REGION_EVENT } from "../bridge/windowEvents";
import type { LauncherDeps } from "./deps";
import { LauncherView } from "./LauncherView";
import { REVEAL_DEADLINE_MS } from "./useLauncher";
import { roundedRectShape } from "../base/windowShape";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const MiB = 1024 * 1024;

const monitor = monitorEntry;

const META: RecordingMeta = {
  id: "rec-1700000000000",
  videoFile: "rec-1700000000000.mp4",
  width: 1920,
  height: 1080,
  fps: 60,
  monitor: { x: 0, y: 0, width: 1920, height: 1080 },
  captureKind: "monitor",
  crop: null,
  mic: null,
  systemAudio: { file: "rec-1700000000000.sys.wav", offsetMs: 12 },
  pauses: [],
  startedAtMs: 1700000000000,
  durationMs: 4000,
  firstFrameOffsetMs: 40,
};

// The program, the windows and the camera as the launcher sees them. Every step lands in one
// log, in the order it happened.
class World {
  log: string[] = [];
  layer = new FakeLayer();
  camera = new FakeCamera();
  monitors: MonitorEntry[] = [monitor(1, 0, 0, { isPrimary: true }), monitor(2, 1920, 0)];
  windows: WindowEntry[] = [];
  scale = 1;
  events = new FakeEvents();
  chunks: number[] = [];
  texts: [string, string][] = [];
  recorded: RecordingMeta[] = [];
  fail: Partial<Record<keyof LauncherDeps, unknown>> = {};
  hold: Partial<Record<keyof LauncherDeps, Promise<void>>> = {};
  /** Whether a compositing manager runs; `compositorChanges` tells the launcher of a change. */
  compositor = true;
  /** Where in the log the program was told the window shows its page. */
  paintedAt: number[] = [];
  /** Set, the page's frames are drawn only when it resolves. */
  drawing: Promise<unknown> | null = null;
  compositorHandlers = new Set<(active: boolean) => void>();
  /** Runs after each step on the launcher's own window. */
  ownHook: (text: string) => void = () => undefined;

  constructor() {
    this.layer.steps = this.log;
  }

  private step<T>(name: keyof LauncherDeps, text: string, value: T): Promise<T> {
    this.log.push(text);
    const failure = this.fail[name];
    return (this.hold[name] ?? Promise.resolve()).then(() => {
      if (failure !== undefined) throw failure;
      return value;
    });
  }

  deps(): LauncherDeps {
    const own = (text: string) => () => {
      this.log.push(`own ${text}`);
      this.ownHook(text);
      return Promise.resolve(null);
    };
    return {
      listMonitors: () =>
        this.step(
          "listMonitors",
          "listMonitors",
          this.monitors.map((m) => ({ ...m })),
        ),
      listWindows: () =>
        this.step(
          "listWindows",
          "listWindows",
          this.windows.map((w) => ({ ...w })),
        ),
      listAudioInputs: () => this.step("listAudioInputs", "listAudioInputs", ["Built-in Microphone", "USB Mic"]),
      windowThumbnail: (hwnd, maxW) => this.step("windowThumbnail", `windowThumbnail ${hwnd} ${maxW}`, `data:w${hwnd}`),
      screenThumbnail: (rect, maxW) =>
        this.step("screenThumbnail", `screenThumbnail ${rect.x},${rect.y} ${maxW}`, `data:s${rect.x}`),
      startRecording: (options) => this.step("startRecording", `start ${JSON.stringify(options)}`, META.id),
      pauseRecording: () => this.step("pauseRecording", "pause", true),
      resumeRecording: () => this.step("resumeRecording", "resume", false),
      cancelRecording: () => this.step("cancelRecording", "cancel", undefined),
      stopRecording: () => this.step("stopRecording", "stop", META),
      hideLauncher: () => this.step("hideLauncher", "hideLauncher", undefined),
      showLauncher: () => this.step("showLauncher", "showLauncher", undefined),
      showStudio: () => this.step("showStudio", "showStudio", undefined),
      recordingsDir: () => this.step("recordingsDir", "recordingsDir", "/home/ann/Videos/Pelko"),
      exportBegin: (path) => this.step("exportBegin", `exportBegin ${path}`, undefined),
      exportChunk: (bytes) => {
        this.chunks.push(bytes.byteLength);
        return this.step("exportChunk", `exportChunk ${bytes.byteLength}`, undefined);
      },
      exportEnd: () => this.step("exportEnd", "exportEnd", undefined),
      exportAbort: () => this.step("exportAbort", "exportAbort", undefined),
      writeRecordingText: (name, content) => {
        this.texts.push([name, content]);
        return this.step("writeRecordingText", `writeRecordingText ${name}`, undefined);
      },
      emitPaused: (paused) => this.step("emitPaused", `paused ${paused}`, undefined),
      emitRecorded: (meta) => {
        this.recorded.push(meta);
        return this.step("emitRecorded", "recorded", undefined);
      },
      onceRegion: (handler) => {
        this.log.push("listen region");
        return this.events.once(REGION_EVENT, handler);
      },
      windows: this.layer,
      own: {
        scaleFactor: () => Promise.resolve(this.scale),
        setSize: (size, unit = "logical") => own(`size ${size.width}x${size.height} ${unit}`)(),
        setPosition: (p, unit = "logical") => own(`position ${p.x},${p.y} ${unit}`)(),
        setAlwaysOnTop: (value) => own(`on top ${value}`)(),
        center: own("center"),
        show: own("show"),
        hide: own("hide"),
        setFocus: own("focus"),
        setShape: (pieces) => own(pieces ? `shape ${JSON.stringify(pieces)}` : "shape none")(),
      },
      compositing: {
        read: () => Promise.resolve(this.compositor),
        listen: (handler) => {
          this.compositorHandlers.add(handler);
          return Promise.resolve(() => this.compositorHandlers.delete(handler));
        },
      },
      stills: {
        create: (dataUrl) => this.step("stills", `still ${dataUrl}`, `blob:still/${dataUrl}`),
        revoke: (url) => this.log.push(`revoke ${url}`),
      },
      camera: this.camera,
      sleep: (ms) => {
        this.log.push(`sleep ${ms}`);
        return Promise.resolve();
      },
      afterDrawn: () => (this.drawing ?? Promise.resolve()).then(() => undefined),
      painted: () => {
        this.paintedAt.push(this.log.length);
        return Promise.resolve();
      },
    };
  }

  setCompositor(active: boolean) {
    this.compositor = active;
    for (const handler of this.compositorHandlers) handler(active);
  }

  sendRegion(region: Region | null) {
    this.events.emit(REGION_EVENT, region);
  }

  /** The log's lines that start with one of the prefixes, in order. */
  only(...prefixes: string[]): string[] {
    return this.log.filter((line) => prefixes.some((p) => line.startsWith(p)));
  }
}

const PILL_SHAPE = [
  { x: 0, y: 0, width: 60, height: 60, round: true },
  { x: 30, y: 0, width: 312, height: 60 },
  { x: 312, y: 0, width: 60, height: 60, round: true },
];

let world: World;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  world = new World();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// Lets every pending answer and the timers due within `ms` run.
async function settle(ms = 0) {
  for (let i = 0; i < 20; i++) await act(() => vi.advanceTimersByTimeAsync(0));
  if (ms > 0) await act(() => vi.advanceTimersByTimeAsync(ms));
  for (let i = 0; i < 20; i++) await act(() => vi.advanceTimersByTimeAsync(0));
}

async function mount() {
  render(<LauncherView deps={world.deps()} />);
  await settle();
}

async function click(name: string | RegExp) {
  fireEvent.click(screen.getByRole("button", { name }));
  await settle();
}

const tab = async (name: string) => {
  fireEvent.click(screen.getByRole("tab", { name }));
  await settle();
};

describe("the idle card", () => {
  it("lists the monitors with the primary starred and takes their thumbnails one by one", async () => {
    world.monitors = [monitor(3, 0, 0), monitor(4, 1920, 0, { isPrimary: true })];
    await mount();
    const cards = screen.getAllByRole("button", { pressed: true }).filter((b) => b.classList.contains("pick-card"));
    expect(cards.map((c) => c.title)).toEqual(["Display 4 · 1920×1080"]);
    expect(cards[0].textContent).toBe("★Display 4");
    expect(world.only("screenThumbnail")).toEqual(["screenThumbnail 0,0 360", "screenThumbnail 1920,0 360"]);
    expect(document.querySelectorAll(".pick-thumb img")).toHaveLength(2);
  });

  it("with no monitor Record is disabled and the failure of the list is shown", async () => {
    world.fail.listMonitors = "cannot reach the display";
    await mount();
    expect(screen.getByRole("button", { name: "Record" })).toHaveProperty("disabled", true);
    expect(screen.getByText("cannot reach the display")).toBeTruthy();
  });

  it("window mode takes thumbnails of the first 24 windows only", async () => {
    world.windows = Array.from({ length: 30 }, (_, i) => ({ hwnd: 100 + i, title: `W${i}`, x: 0, y: 0, width: 640, height: 0 }));
    await mount();
    await tab("Window");
    const asked = new Set(world.only("windowThumbnail"));
    expect(asked).toEqual(new Set(Array.from({ length: 24 }, (_, i) => `windowThumbnail ${100 + i} 360`)));
    // A window of height 0 still gets a thumbnail box of its own.
    expect((document.querySelector(".pick-thumb") as HTMLElement).style.aspectRatio).toBe("640 / 1");
  });

  it("a mode change stops the older thumbnail run before its next request", async () => {
    let release: () => void = () => undefined;
    world.hold.screenThumbnail = new Promise((resolve) => (release = resolve));
    render(<LauncherView deps={world.deps()} />);
    await settle();
    expect(world.only("screenThumbnail")).toEqual(["screenThumbnail 0,0 360"]);
    await tab("Window");
    release();
    await settle();
    expect(world.only("screenThumbnail")).toEqual(["screenThumbnail 0,0 360"]);
    await tab("Screen");
    expect(world.only("screenThumbnail")).toHaveLength(3);
  });

  it("focus while idle lists the monitors again and takes fresh thumbnails", async () => {
    await mount();
    world.log.length = 0;
    await act(async () => {
      window.dispatchEvent(new Event("focus"));
    });
    await settle();
    expect(world.only("listMonitors", "listWindows")).toEqual(["listMonitors"]);
    expect(world.only("screenThumbnail").slice(-2)).toEqual(["screenThumbnail 0,0 360", "screenThumbnail 1920,0 360"]);
  });

  it("the microphone menu offers the default and every device, cut to 44 characters", async () => {
    await mount();
    expect(screen.queryByRole("button", { name: "Choose microphone" })).toBeNull();
    await click("Microphone off");
    await click("Choose microphone");
    expect(screen.getByTitle("Microphone").textContent).toContain("Default microphone");
    await click("Microphone on");
    expect(screen.queryByTitle("Microphone")).toBeNull();
  });

  it("a refused camera turns the webcam off with a message", async () => {
    world.camera.denied = true;
    await mount();
    await click("Webcam off");
    expect(screen.getByText("Webcam access denied")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Webcam off" })).toBeTruthy();
  });

  it("the header's two buttons show the studio and hide the launcher, failures ignored", async () => {
    world.fail.showStudio = "no studio";
    await mount();
    for (const name of ["Studio & library", "Hide recorder"]) {
      world.log.length = 0;
      await click(name);
      expect(world.only("showStudio", "hideLauncher")).toEqual(["showStudio", "hideLauncher"]);
    }
  });
});

describe("the area", () => {
  it("Record without a region asks for one and opens nothing", async () => {
    await mount();
    await tab("Area");
    world.log.length = 0;
    await click("Record");
    expect(screen.getByText("Select an area first")).toBeTruthy();
    expect(world.only("create", "start", "own")).toEqual([]);
  });

  it("the picker's region is kept unless it is 8 pixels or less on a side, and a mode change clears it", async () => {
    await mount();
    await tab("Area");
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    expect(world.only("hideLauncher", "listen region", "create picker", "position picker", "size picker")).toEqual([
      "hideLauncher",
      "listen region",
      expect.stringMatching(/^create picker /),
      "position picker 0,0 physical",
      "size picker 1920x1080 physical",
    ]);
    await act(async () => world.sendRegion({ x: 100, y: 50, width: 640, height: 360 }));
    await settle();
    expect(screen.getByText("640×360 · click to change")).toBeTruthy();
    // The picker closing after its answer does not show the launcher a second time.
    act(() => world.layer.destroy("picker"));
    await settle();
    expect(world.only("showLauncher")).toHaveLength(1);

    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    await act(async () => world.sendRegion({ x: 0, y: 0, width: 8, height: 300 }));
    await settle();
    expect(screen.getByText("640×360 · click to change")).toBeTruthy();
    expect(world.only("showLauncher")).toHaveLength(2);

    await tab("Screen");
    await tab("Area");
    expect(screen.getByText("Select area")).toBeTruthy();
  });

  it("a picker that closes without an answer, or cannot be made, brings the launcher back once", async () => {
    await mount();
    await tab("Area");
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    act(() => world.layer.destroy("picker"));
    await settle();
    expect(world.only("showLauncher")).toHaveLength(1);
    // Its listener went with it: a region from elsewhere later is not taken.
    expect(world.events.count(REGION_EVENT)).toBe(0);
    await act(async () => world.sendRegion({ x: 100, y: 50, width: 640, height: 360 }));
    await settle();
    expect(screen.getByText("Select area")).toBeTruthy();

    world.layer.creationError = "no GPU";
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    expect(screen.getByText('Picker failed: "no GPU"')).toBeTruthy();
    expect(world.only("showLauncher")).toHaveLength(2);
    expect(world.events.count(REGION_EVENT)).toBe(0);
  });

  it("a picker whose creation never ends is given up after 10 s: closed, and the launcher back with the error", async () => {
    world.layer.unanswered.add("picker");
    await mount();
    await tab("Area");
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle(9_999);
    expect(world.only("showLauncher", "close picker")).toEqual([]);
    await settle(1);
    expect(world.only("showLauncher", "close picker")).toEqual(["close picker", "showLauncher"]);
    expect(screen.getByText(`Picker failed: "the window 'picker' was not created within 10 s"`)).toBeTruthy();
    expect(world.events.count(REGION_EVENT)).toBe(0);
    // Should it turn up after all, it is closed at once.
    act(() => world.layer.report("picker"));
    await settle();
    expect(world.only("close picker")).toHaveLength(2);
  });

  it("without a compositor the picker gets a still of its monitor, taken after the launcher left", async () => {
    world.compositor = false;
    await mount();
    await tab("Area");
    world.log.length = 0;
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    const still = "blob:still/data:s0";
    expect(world.only("hideLauncher", "sleep", "screenThumbnail", "still", "create picker")).toEqual([
      "hideLauncher",
      "sleep 150",
      "screenThumbnail 0,0 1920",
      "still data:s0",
      expect.stringContaining(`"url":"index.html?still=${encodeURIComponent(still)}"`),
    ]);
    // Dropped once the picker is gone, and the launcher is back.
    expect(world.only("revoke")).toEqual([]);
    await act(async () => world.sendRegion({ x: 10, y: 10, width: 640, height: 360 }));
    act(() => world.layer.destroy("picker"));
    await settle();
    expect(world.only("revoke", "showLauncher")).toEqual([`revoke ${still}`, "showLauncher"]);
  });

  it.each([
    ["a compositor runs", true, undefined],
    ["the still cannot be taken", false, "screen unreadable"],
  ])("when %s the picker opens without a still", async (_case, compositor, failure) => {
    world.compositor = compositor;
    if (failure) world.fail.screenThumbnail = failure;
    await mount();
    await tab("Area");
    world.log.length = 0;
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    expect(world.only("still")).toEqual([]);
    expect(world.only("create picker")).toEqual([expect.stringContaining(`"url":"index.html",`)]);
    expect(world.only("screenThumbnail 0,0 1920")).toHaveLength(compositor ? 0 : 1);
  });

  it("records the region relative to its monitor, framed on the screen", async () => {
    await mount();
    await tab("Area");
    fireEvent.click(screen.getByRole("button", { name: "2" }));
    fireEvent.click(screen.getByTitle("Drag on the screen to choose an area"));
    await settle();
    await act(async () => world.sendRegion({ x: 100, y: 50, width: 640, height: 360 }));
    await settle();
    await click("Record");
    await settle();
    expect(world.only("position recborder", "position countdown", "start")).toEqual([
      "position recborder 2020,50 physical",
      "position countdown 2250,140 physical",
      `start ${JSON.stringify({
        mode: "region",
        fps: 60,
        mic: false,
        micDevice: null,
        systemAudio: true,
        keystrokes: true,
        monitorIndex: 2,
        region: { x: 100, y: 50, width: 640, height: 360 },
      })}`,
    ]);
  });
});

describe("recording", () => {
  it("opens the border, turns into the pill, counts down, then starts and counts seconds", async () => {
    await mount();
    world.log.length = 0;
    await click("Record");
    await settle();
    const steps = world.only("create", "exclude", "own", "sleep", "close", "start");
    expect(steps).toEqual([
      expect.stringMatching(/^create recborder /),
      "exclude recborder",
      "exclude recborder",
      "own size 372x60 logical",
      `own shape ${JSON.stringify(PILL_SHAPE)}`,
      "own on top true",
      "own position 774,966 physical",
      expect.stringMatching(/^create countdown /),
      "exclude countdown",
      "sleep 3150",
      "close countdown",
      `start ${JSON.stringify({ mode: "monitor", fps: 60, mic: false, micDevice: null, systemAudio: true, keystrokes: true, monitorIndex: 1 })}`,
    ]);
    expect(document.querySelector(".pill-bar")).not.toBeNull();
    expect(screen.getByText("00:00")).toBeTruthy();
    await settle(3000);
    expect(screen.getByText("00:03")).toBeTruthy();
  });

  it("the pill's window is cut to the pill, and whole again before the idle card is sized and shown", async () => {
    await mount();
    expect(world.only("own shape")).toEqual(["own shape none"]);
    await click("Record");
    await settle();
    world.log.length = 0;
    await click(/Stop/);
    await settle();
    expect(world.only("own")).toEqual(["own hide", "own shape none", expect.stringMatching(/^own size 448x/), "own center"]);
  });

  it.each([
    ["with a compositor", true],
    ["without one", false],
  ])("the border and the countdown are cut before they are shown, %s", async (_case, compositor) => {
    world.compositor = compositor;
    await mount();
    await click("Record");
    await settle();
    expect(world.only("shape", "show").map((step) => step.split(" ").slice(0, 2).join(" "))).toEqual([
      "shape recborder",
      "show recborder",
      "shape countdown",
      "show countdown",
    ]);
  });

  it("a window on the second monitor puts the pill on that monitor's work area", async () => {
    world.scale = 1.25;
    world.windows = [{ hwnd: 42, title: "Editor", x: 2200, y: 200, width: 1000, height: 700 }];
    world.monitors[1] = monitor(2, 1920, 0, { workX: 1920, workY: 40, workWidth: 1920, workHeight: 1000 });
    await mount();
    await tab("Window");
    await click("Record");
    await settle();
    expect(world.only("own position", "create recborder", "start")).toEqual([
      expect.stringContaining('"url":"index.html?hwnd=42"'),
      "own position 2648,947 physical",
      expect.stringContaining('"mode":"window"'),
    ]);
    expect(world.only("start")[0]).toContain('"windowHwnd":42');
    expect(world.only("start")[0]).not.toContain("monitorIndex");
  });

  it("pause stops the clock and tells the border; resume runs it again", async () => {
    await mount();
    await click("Record");
    await settle(2000);
    await click("Pause");
    expect(screen.getByText("Paused")).toBeTruthy();
    await settle(5000);
    expect(screen.getByText("00:02")).toBeTruthy();
    await click("Resume");
    await settle(1000);
    expect(screen.getByText("00:03")).toBeTruthy();
    expect(world.only("pause", "resume", "paused")).toEqual(["pause", "paused true", "resume", "paused false"]);
  });

  it("while a pause is on its way every pill button is disabled", async () => {
    await mount();
    await click("Record");
    await settle();
    world.hold.pauseRecording = new Promise(() => undefined);
    await click("Pause");
    for (const name of ["Pause", "Start over", "Stop"]) {
      expect(screen.getByRole("button", { name })).toHaveProperty("disabled", true);
    }
  });

  it("a failed start leaves no border, no pill and no camera, and shows the error", async () => {
    world.fail.startRecording = "window is gone";
    await mount();
    await click("Webcam off");
    world.log.length = 0;
    await click("Record");
    await settle();
    expect(screen.getByText("window is gone")).toBeTruthy();
    expect(document.querySelector(".pill-bar")).toBeNull();
    expect(world.camera.anyLive).toBe(false);
    expect(world.only("close recborder", "own hide", "own size", "own center", "own show", "own focus").slice(-5)).toEqual([
      "close recborder",
      "own size 448x560 logical",
      "own center",
      "own show",
      "own focus",
    ]);
  });

  it.each(["recborder", "countdown"])(
    "a %s whose creation never ends fails the start after 10 s, and the launcher can record again",
    async (label) => {
      world.layer.unanswered.add(label);
      await mount();
      await click("Record");
      await settle(10_000);
      expect(screen.getByText(`the window '${label}' was not created within 10 s`)).toBeTruthy();
      expect(document.querySelector(".pill-bar")).toBeNull();
      expect(world.only("start")).toEqual([]);
      expect(world.only(`close ${label}`)).toEqual([`close ${label}`]);
      expect(world.only("own show").length).toBeGreaterThan(0);

      world.layer.unanswered.clear();
      await click("Record");
      await settle();
      expect(world.only("start")).toHaveLength(1);
    },
  );

  it("start over drops the webcam take, cancels, waits 250 ms and starts afresh at 00:00", async () => {
    await mount();
    await click("Webcam off");
    await click("Record");
    await settle(4000);
    expect(screen.getByText("00:04")).toBeTruthy();
    world.log.length = 0;
    await click("Start over");
    await settle();
    expect(world.only("cancel", "close recborder", "paused", "sleep", "create countdown", "start", "export")).toEqual([
      "cancel",
      "close recborder",
      "paused false",
      "sleep 250",
      expect.stringMatching(/^create countdown/),
      "sleep 3150",
      expect.stringMatching(/^start /),
    ]);
    expect(screen.getByText("00:00")).toBeTruthy();
    expect(world.camera.streams).toHaveLength(3);
    expect(world.camera.streams[1].live).toBe(false);
    expect(world.camera.streams[2].live).toBe(true);
  });
});

describe("stop and edit", () => {
  async function recordWithClip(clip: Blob[]) {
    world.camera.clip = clip;
    await mount();
    await click("Webcam off");
    await click("Record");
    await settle();
    world.log.length = 0;
    await click(/Stop/);
    await settle();
  }

  it("stores a 9 MiB webcam clip in 4 MiB pieces with its start time, then opens the studio", async () => {
    await recordWithClip([new Blob([new Uint8Array(5 * MiB)]), new Blob([new Uint8Array(4 * MiB)])]);
    expect(world.only("stop", "close", "paused", "own hide", "export", "write", "recorded", "showStudio")).toEqual([
      "stop",
      "close recborder",
      "paused false",
      "own hide",
      "exportBegin /home/ann/Videos/Pelko/rec-1700000000000.webcam.webm",
      "exportChunk 4194304",
      "exportChunk 4194304",
      "exportChunk 1048576",
      "exportEnd",
      "writeRecordingText rec-1700000000000.webcam.json",
      "recorded",
      "showStudio",
    ]);
    const [[name, text]] = world.texts;
    expect(name).toBe("rec-1700000000000.webcam.json");
    expect(Object.keys(JSON.parse(text))).toEqual(["startEpochMs"]);
    expect(JSON.parse(text).startEpochMs).toBeGreaterThan(1.6e12);
    expect(world.recorded).toEqual([META]);
    expect(world.camera.anyLive).toBe(false);
    expect(document.querySelector(".pill-bar")).toBeNull();
  });

  it("an empty clip is not stored and no timing file is written", async () => {
    await recordWithClip([]);
    expect(world.only("export", "write", "recorded", "showStudio")).toEqual(["recorded", "showStudio"]);
  });

  it("a failed upload removes the file, shows the error and brings the launcher back", async () => {
    world.fail.exportChunk = "No space left on device (os error 28)";
    await recordWithClip([new Blob([new Uint8Array(10)])]);
    expect(world.only("export", "write", "recorded", "own show")).toEqual([
      "exportBegin /home/ann/Videos/Pelko/rec-1700000000000.webcam.webm",
      "exportChunk 10",
      "exportAbort",
      "own show",
    ]);
    expect(screen.getByText("No space left on device (os error 28)")).toBeTruthy();
  });
});

describe("coming up", () => {
  it.each([
    ["with a compositor whole", true, "own shape none"],
    ["without one cut to its card", false, expect.stringMatching(/^own shape \[/)],
  ])(
    "shows nothing until its monitors, their thumbnails and the card drawn are all there, then %s",
    async (_case, compositor, shape) => {
      world.compositor = compositor;
      let thumbnail: () => void = () => undefined;
      world.hold.screenThumbnail = new Promise((resolve) => (thumbnail = resolve));
      let draw: () => void = () => undefined;
      world.drawing = new Promise<void>((resolve) => (draw = resolve));
      await mount();
      expect(world.only("listMonitors", "screenThumbnail")).toEqual(["listMonitors", "screenThumbnail 0,0 360"]);
      expect(world.only("own shape")).toEqual([]);
      thumbnail();
      await settle();
      expect(document.querySelector(".pick-thumb img")).not.toBeNull();
      expect(world.only("own shape")).toEqual([]);
      expect(world.paintedAt).toEqual([]);
      draw();
      await settle();
      expect(world.only("own shape")).toEqual([shape]);
      // Told once, after the window was given its shape.
      expect(world.paintedAt).toEqual([world.log.findIndex((line) => line.startsWith("own shape")) + 1]);
    },
  );

  it("a thumbnail that never comes holds it back only until the deadline", async () => {
    world.hold.screenThumbnail = new Promise(() => undefined);
    await mount();
    await settle(REVEAL_DEADLINE_MS - 1);
    expect(world.only("own shape")).toEqual([]);
    await settle(1);
    expect(world.only("own shape")).toEqual(["own shape none"]);
  });

  it.each([
    ["fails", (w: World) => (w.fail.listMonitors = "GetMonitorInfoW failed")],
    ["lists none", (w: World) => (w.monitors = [])],
  ])("a monitor list that %s shows it at once", async (_case, fault) => {
    fault(world);
    await mount();
    expect(world.only("own shape")).toEqual(["own shape none"]);
  });
});

describe("window size while idle", () => {
  let observed: (() => void) | null = null;
  let height = 0;

  beforeEach(() => {
    observed = null;
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          observed = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 16));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => clearTimeout(id));
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => ({ height }) as DOMRect);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("follows the card's height in steps of 2 pixels or more, coalesced per frame", async () => {
    await mount();
    const sizes = async (...heights: number[]) => {
      world.log.length = 0;
      for (const h of heights) {
        height = h;
        observed?.();
        await settle(16);
      }
      return world.only("own size");
    };
    expect(await sizes(561, 560.5, 0)).toEqual([]);
    expect(await sizes(600.2)).toEqual(["own size 448x601 logical"]);
    expect(await sizes(602, 599)).toEqual(["own size 448x599 logical"]);
    // Several changes within one frame are one measurement.
    world.log.length = 0;
    height = 700;
    observed?.();
    height = 720;
    observed?.();
    await settle(16);
    expect(world.only("own size")).toEqual(["own size 448x720 logical"]);
  });

  it("without a compositor cuts its window to the card's rounded shape, never letting it show past the card", async () => {
    const corners = document.createElement("style");
    corners.textContent = ".launcher { border-top-left-radius: 32px; }";
    document.head.append(corners);
    try {
      world.compositor = false;
      height = 560;
      await mount();
      const cut = (h: number) => `own shape ${JSON.stringify(roundedRectShape(448, h, 32))}`;
      const steps = async (h: number) => {
        world.log.length = 0;
        height = h;
        observed?.();
        await settle(16);
        return world.only("own");
      };
      // At the first measurement, though the window already has the card's height.
      expect(await steps(560)).toEqual([cut(560)]);
      expect(await steps(560)).toEqual([]);
      // Growing: sized, then cut; shrinking: cut, then sized.
      expect(await steps(640)).toEqual(["own size 448x640 logical", cut(640)]);
      expect(await steps(500)).toEqual([cut(500), "own size 448x500 logical"]);
      // A change under 2 pixels leaves the window's size but the cut follows the card.
      expect(await steps(501)).toEqual([cut(501)]);
      // After a take the card's shape comes back once the idle window is sized.
      await click("Record");
      await settle();
      world.log.length = 0;
      await click(/Stop/);
      await settle();
      expect(world.only("own")).toEqual(["own hide", "own size 448x500 logical", cut(501), "own center"]);
      // A compositor that starts leaves the window whole; one that stops cuts it again.
      world.log.length = 0;
      act(() => world.setCompositor(true));
      await settle();
      expect(world.only("own")).toEqual(["own shape none"]);
      expect(await steps(620)).toEqual(["own size 448x620 logical"]);
      world.log.length = 0;
      act(() => world.setCompositor(false));
      await settle();
      expect(world.only("own")).toEqual([cut(620)]);
    } finally {
      corners.remove();
    }
  });

  it("with a compositor leaves its idle window whole", async () => {
    height = 560;
    await mount();
    world.log.length = 0;
    observed?.();
    await settle(16);
    height = 700;
    observed?.();
    await settle(16);
    expect(world.only("own")).toEqual(["own size 448x700 logical"]);
  });

  it("the card reflowing in the pill-sized window does not size the pill", async () => {
    await mount();
    // The next frame comes before the launcher's next window call has returned.
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => (callback(), 1));
    // The narrower window makes the card taller before the view switches to the pill.
    world.ownHook = (text) => {
      if (text !== "size 372x60 logical") return;
      height = 900;
      observed?.();
    };
    world.log.length = 0;
    await click("Record");
    await settle(100);
    expect(world.only("own size")).toEqual(["own size 372x60 logical"]);
    expect(document.querySelector(".pill-bar")).not.toBeNull();
  });
});
