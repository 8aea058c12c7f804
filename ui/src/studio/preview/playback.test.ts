import { describe, expect, it } from "vitest";
import { buildEditTimeline } from "../../model/editList";
import type { ClipSpan } from "../../model/elements/clip";
import { sectionDefaults, type Section } from "../../model/elements/section";
import { defaultStyle } from "../../model/style";
import { newFrameLayout, type ComposeInput } from "../../render/types";
import type { AudioKind, AudioLayer } from "../../media/audio";
import { recordingContext } from "../../testing/recordingContext";
import { testEnv } from "../../testing/renderEnv";
import { planFrame } from "./frameStep";
import type { FrameWindow } from "../../media/seekWindow/seekWindow";
import { createPlayback, startFrameLoop, type DrawnFrame, type PlaybackOptions } from "./playback";
import { initialPlaybackState, type EditView, type PlaybackState } from "./step";
import type { PreviewInputs, SectionPreview } from "./types";

/**
 * A media element that plays on its own clock, as the page's do; `run` moves it on. It presents
 * a frame at each new frame of its 30 fps picture, and one after each seek.
 */
class FakeMedia extends EventTarget {
  paused = true;
  playbackRate = 1;
  preservesPitch = false;
  readyState = 4;
  volume = 1;
  muted = false;
  videoWidth = 1920;
  videoHeight = 1080;
  src = "asset/r.mp4";
  currentSrc = "asset/r.mp4";
  private time = 0;
  private seekingNow = false;
  private frameCallbacks: (() => void)[] = [];
  constructor(public duration = 10) {
    super();
  }
  get currentTime() {
    return this.time;
  }
  get seeking() {
    return this.seekingNow;
  }
  set currentTime(t: number) {
    this.time = t;
    this.seekingNow = true;
  }
  play() {
    this.paused = false;
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
  requestVideoFrameCallback(callback: () => void) {
    this.frameCallbacks.push(callback);
    return this.frameCallbacks.length;
  }
  run(ms: number) {
    const frame = Math.floor(this.time * 30);
    if (this.seekingNow) {
      this.seekingNow = false;
      this.dispatchEvent(new Event("seeked"));
      this.present();
    }
    if (this.paused) return;
    this.time = Math.min(this.duration, this.time + (ms / 1000) * this.playbackRate);
    if (this.time >= this.duration) this.paused = true;
    if (Math.floor(this.time * 30) !== frame) this.present();
  }
  /** A frame arrives without a seek asked for here (a slow decode catching up). */
  present() {
    const callbacks = this.frameCallbacks.splice(0);
    for (const callback of callbacks) callback();
  }
}

const section = (id: string, at: number, duration: number, extra: Partial<Section> = {}): Section => ({
  ...sectionDefaults(),
  id,
  at,
  duration,
  mode: "between",
  ...extra,
});

const layer = (kind: AudioKind, startVideoSec = 0): AudioLayer =>
  ({
    kind,
    label: kind,
    url: "",
    startVideoSec,
    duration: 60,
    enabled: true,
    volume: 1,
    gate: 0,
    normalize: false,
  }) as unknown as AudioLayer;

interface Rig {
  inputs: PreviewInputs;
  video: FakeMedia;
  mic: FakeMedia;
  playback: ReturnType<typeof createPlayback>;
  drawn: DrawnFrame[];
  sink: { time: number; playing: boolean; preview: SectionPreview | null };
  /** More elements that play on the rig's clock. */
  also(media: FakeMedia): void;
  /** One display frame `ms` after the last: the media move on, then the loop runs. */
  tick(ms?: number): void;
  /** Display frames until `seconds` of clock have passed. */
  run(seconds: number, ms?: number): void;
  out(): number;
}

function rig(clips: ClipSpan[], sections: Section[] = [], duration = 10, options: PlaybackOptions = {}): Rig {
  const video = new FakeMedia(duration);
  const mic = new FakeMedia(60);
  let clock = 1000;
  const drawn: DrawnFrame[] = [];
  const compose = {
    meta: { id: "r", videoFile: "r.mp4", width: 1920, height: 1080, fps: 30, durationMs: duration * 1000, firstFrameOffsetMs: 0 },
    track: {
      t: new Float64Array(0),
      x: new Float64Array(0),
      y: new Float64Array(0),
      buttons: new Uint8Array(0),
      clicks: [],
      keys: [],
    },
    trimStart: 0,
    trimEnd: duration,
    zooms: [],
    blurs: [],
    cams: [],
    webcamSegs: [],
    pops: [],
    fx: [],
    texts: [],
    inserts: sections,
    style: defaultStyle(),
  } as unknown as ComposeInput;
  const { ctx } = recordingContext(320, 180);
  const canvas = { width: 320, height: 180, getContext: () => ctx } as unknown as HTMLCanvasElement;
  const inputs: PreviewInputs = {
    exporting: false,
    canvas,
    video: video as unknown as HTMLVideoElement,
    ready: true,
    compose,
    track: compose.track,
    mode: { kind: "none" },
    contentOrigin: { x: 0, y: 0 },
    contentSize: { w: 1920, h: 1080 },
    pictureSize: { w: 1920, h: 1080 },
    sourceOffset: { x: 0, y: 0 },
    clipSpans: clips,
    timeline: buildEditTimeline(clips, sections),
    duration,
    fps: 30,
    layers: [layer("mic")],
    audioElements: new Map([["mic", mic as unknown as HTMLMediaElement]]),
    webcamElement: null,
    webcamTake: null,
    media: { video: () => null },
    mediaVersion: 0,
    layout: newFrameLayout(),
    env: testEnv().env,
  };
  const sink = { time: 0, playing: false, preview: null as SectionPreview | null };
  const playback = createPlayback(
    () => inputs,
    {
      setTime: (t) => (sink.time = t),
      setPlaying: (p) => (sink.playing = p),
      setSectionPreview: (p) => (sink.preview = p),
    },
    () => clock,
    { ...options, drawn: (f) => drawn.push(f) },
  );
  const playing = [video, mic];
  const r: Rig = {
    also: (media) => void playing.push(media),
    inputs,
    video,
    mic,
    playback,
    drawn,
    sink,
    tick(ms = 1000 / 60) {
      clock += ms;
      for (const media of playing) media.run(ms);
      playback.frame();
    },
    run(seconds, ms = 1000 / 60) {
      for (let i = 0; i < Math.round((seconds * 1000) / ms); i++) r.tick(ms);
    },
    out: () => drawn[drawn.length - 1].outTime,
  };
  return r;
}

describe("playing through the edit", () => {
  it("shows a section between clips for its duration with the video paused, then plays on after it", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }], [section("s", 2, 1.5)]);
    r.playback.togglePlay();
    r.run(2.1);
    expect(r.sink.preview?.id).toBe("s");
    expect(r.video.paused).toBe(true);
    expect(r.video.currentTime).toBe(2);
    expect(r.mic.paused).toBe(true);
    r.run(1.2);
    expect(r.sink.preview?.id).toBe("s");
    expect(r.drawn[r.drawn.length - 1].kind).toBe("section");
    r.run(0.5);
    expect(r.sink.preview).toBeNull();
    expect(r.video.paused).toBe(false);
    expect(r.video.currentTime).toBeGreaterThan(2);
    expect(r.video.currentTime).toBeLessThan(2.4);
    expect(r.sink.playing).toBe(true);
    // Output time ran on through the section: 2 s of video, 1.5 s of section, then the video again.
    expect(r.out()).toBeGreaterThan(3.5);
  });

  it("after a section that replaces the video, plays on from at + duration", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }], [section("s", 2, 1.5, { replace: true })]);
    r.playback.togglePlay();
    r.run(2.1);
    expect(r.sink.preview?.id).toBe("s");
    r.run(1.7);
    expect(r.sink.preview).toBeNull();
    expect(r.video.currentTime).toBeGreaterThanOrEqual(3.5);
    expect(r.video.currentTime).toBeLessThan(3.8);
  });

  it("jumps a gap between clips to the next clip and stops past the last", () => {
    const r = rig([
      { start: 0, end: 2, speed: 1 },
      { start: 5, end: 6, speed: 1 },
    ]);
    r.playback.togglePlay();
    r.run(2.1);
    expect(r.video.currentTime).toBeGreaterThanOrEqual(5);
    expect(r.video.currentTime).toBeLessThan(5.2);
    r.run(1.1);
    expect(r.sink.playing).toBe(false);
    expect(r.video.paused).toBe(true);
    expect(r.video.currentTime).toBeLessThan(6.05);
  });

  it("plays a clip at speed 2 with the pitch kept, the audio at 2 too", () => {
    const r = rig([
      { start: 0, end: 3, speed: 1 },
      { start: 3, end: 10, speed: 2 },
    ]);
    r.playback.seekSource(3.5);
    r.playback.togglePlay();
    r.run(0.2);
    expect(r.video.playbackRate).toBe(2);
    expect(r.video.preservesPitch).toBe(true);
    expect(r.mic.playbackRate).toBe(2);
    expect(r.mic.paused).toBe(false);
    // Output time runs at half the source's pace.
    expect(r.out()).toBeCloseTo(3 + (r.video.currentTime - 3) / 2, 1);
  });

  it("stop pauses everything and ends a section preview", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }], [section("s", 2, 1.5)]);
    r.playback.togglePlay();
    r.run(2.5);
    expect(r.sink.preview?.id).toBe("s");
    r.playback.stop();
    expect(r.sink).toMatchObject({ playing: false, preview: null });
    expect(r.video.paused).toBe(true);
    expect(r.video.currentTime).toBe(2);
    r.run(0.5);
    expect(r.video.currentTime).toBe(2);
    expect(r.mic.paused).toBe(true);
  });

  it("pausing pauses the audio at once", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    r.playback.togglePlay();
    r.run(0.5);
    expect(r.mic.paused).toBe(false);
    r.playback.togglePlay();
    expect([r.video.paused, r.mic.paused, r.sink.playing]).toEqual([true, true, false]);
  });
});

describe("the ends of the edit", () => {
  it("plays the sections after the last clip, one after another, and stops on the last one's end", () => {
    const r = rig([{ start: 0, end: 4, speed: 1 }], [section("a", 4, 1), section("b", 4, 0.5)]);
    expect(r.inputs.timeline.outDuration).toBe(5.5);
    r.playback.seekSource(3.5);
    r.playback.togglePlay();
    r.run(0.6);
    expect(r.sink.preview?.id).toBe("a");
    r.run(1);
    expect(r.sink.preview?.id).toBe("b");
    r.run(1);
    expect(r.sink.playing).toBe(false);
    expect(r.sink.preview).toEqual({ id: "b", local: 0.5 });
    expect(r.out()).toBeCloseTo(5.5, 9);
  });

  it("a section after the end of a clip that does not reach the video's end still plays", () => {
    const r = rig([{ start: 0, end: 4, speed: 1 }], [section("a", 6, 1)]);
    r.playback.seekSource(3.5);
    r.playback.togglePlay();
    r.run(0.6);
    expect(r.sink.preview?.id).toBe("a");
  });

  it("a section standing in a gap plays before the next clip", () => {
    const r = rig(
      [
        { start: 0, end: 2, speed: 1 },
        { start: 5, end: 8, speed: 1 },
      ],
      [section("g", 3, 1)],
    );
    r.playback.seekSource(1.5);
    r.playback.togglePlay();
    r.run(0.6);
    expect(r.sink.preview?.id).toBe("g");
    r.run(1.1);
    expect(r.sink.preview).toBeNull();
    expect(r.video.currentTime).toBeGreaterThanOrEqual(5);
    expect(r.video.currentTime).toBeLessThan(5.2);
  });

  it("a frame just past a clip's end goes on to what follows instead of showing the output time after it", () => {
    const clips = [
      { start: 0, end: 19.5, speed: 1 },
      { start: 21, end: 40, speed: 1 },
    ];
    const s = section("s", 21, 2.5);
    const edit: EditView = { inserts: [s], clipSpans: clips, timeline: buildEditTimeline(clips, [s]), duration: 60, fps: 30 };
    const state: PlaybackState = { ...initialPlaybackState(), playing: true, time: 19.48, prevFrameTime: 19.48 };
    for (const v of [19.5, 19.5005]) {
      const plan = planFrame(state, edit, { currentTime: v, paused: false, playbackRate: 1, duration: 60 }, 1000);
      expect(plan.state.preview).toEqual({ id: "s", local: 0 });
      expect(plan.draw).toEqual({ kind: "nothing" });
    }
  });

  it("Play at the end starts again from output 0, with the opening section", () => {
    const r = rig([{ start: 0, end: 4, speed: 1 }], [section("open", 0, 1), section("close", 4, 1)]);
    r.playback.goToEnd();
    expect(r.sink.preview?.id).toBe("close");
    r.playback.seekOutput(r.inputs.timeline.outDuration);
    r.playback.togglePlay();
    expect(r.sink.preview).toEqual({ id: "open", local: 0 });
    expect(r.sink.playing).toBe(true);
  });

  it.each([
    ["at the video's end", 10, 0],
    ["within 0.05 s of it", 9.96, 0],
  ])("Play %s without sections starts again from 0", (_, t, expected) => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    r.playback.seekSource(t);
    r.playback.togglePlay();
    expect(r.video.currentTime).toBe(expected);
    expect(r.video.paused).toBe(false);
    expect(r.sink.playing).toBe(true);
  });

  it("Play paused at the last clip's end goes on into the closing section", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }], [section("close", 10, 1)]);
    r.playback.seekSource(10);
    r.playback.togglePlay();
    expect(r.sink.preview).toEqual({ id: "close", local: 0 });
    expect(r.sink.playing).toBe(true);
  });
});

describe("frame steps and jumps", () => {
  it("one step forward from output 1.0 s at 30 fps lands on 31/30 s", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    r.playback.seekSource(1);
    r.playback.stepFrames(1);
    expect(r.video.currentTime).toBeCloseTo(31 / 30, 12);
    expect(r.sink.time).toBeCloseTo(31 / 30, 12);
  });

  it("a step while playing pauses first", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    r.playback.togglePlay();
    r.run(0.5);
    r.playback.stepFrames(-10);
    expect(r.sink.playing).toBe(false);
    expect(r.video.paused).toBe(true);
    expect(r.video.currentTime).toBeCloseTo(5 / 30, 9);
  });

  it("Go to end lands one frame before the end of the edit, in the closing section when there is one", () => {
    const plain = rig([{ start: 0, end: 10, speed: 1 }]);
    plain.playback.goToEnd();
    expect(plain.video.currentTime).toBeCloseTo(10 - 1 / 30, 12);
    const closing = rig([{ start: 0, end: 4, speed: 1 }], [section("close", 4, 2)]);
    closing.playback.goToEnd();
    expect(closing.sink.preview?.id).toBe("close");
    expect(closing.sink.preview?.local).toBeCloseTo(2 - 1 / 30, 12);
  });

  it("seeking out of a section preview while playing plays on", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }], [section("s", 2, 3)]);
    r.playback.togglePlay();
    r.run(2.2);
    expect(r.sink.preview?.id).toBe("s");
    r.playback.seekSource(6);
    expect(r.sink.preview).toBeNull();
    expect(r.video.paused).toBe(false);
    r.run(0.3);
    expect(r.video.currentTime).toBeGreaterThan(6.2);
  });

  it("a removed section ends its preview", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }], [section("s", 2, 3)]);
    r.playback.startSectionPreview("s", 0.5, false);
    expect(r.sink.preview).toEqual({ id: "s", local: 0.5 });
    r.inputs.compose = { ...r.inputs.compose!, inserts: [] };
    r.tick();
    expect(r.sink.preview).toBeNull();
  });
});

describe("the frame-time estimate", () => {
  const edit: EditView = {
    inserts: [],
    clipSpans: [{ start: 0, end: 10, speed: 1 }],
    timeline: buildEditTimeline([{ start: 0, end: 10, speed: 1 }]),
    duration: 10,
    fps: 30,
  };
  const playing: PlaybackState = { ...initialPlaybackState(), playing: true, time: 2, prevFrameTime: 2 };
  const reading = { currentTime: 2, paused: false, playbackRate: 1, duration: 10 };

  it("runs on between the element's coarse updates but never a frame ahead of it", () => {
    let state = playing;
    const times: number[] = [];
    for (const ms of [0, 10, 20, 40, 100, 250]) {
      const plan = planFrame(state, edit, reading, 5000 + ms);
      state = plan.state;
      times.push(plan.draw.kind === "picture" ? plan.draw.t : Number.NaN);
    }
    expect(times.map((t) => +t.toFixed(4))).toEqual([2, 2.01, 2.02, 2.0333, 2.0333, 2.0333]);
  });

  it("starts again from each new element time, at its rate", () => {
    let state = planFrame(playing, edit, reading, 5000).state;
    state = planFrame(state, edit, { ...reading, currentTime: 2.25 }, 5040).state;
    const plan = planFrame(state, edit, { ...reading, currentTime: 2.25, playbackRate: 0.5 }, 5060);
    expect(plan.draw).toMatchObject({ kind: "picture" });
    expect(plan.draw.kind === "picture" && plan.draw.t).toBeCloseTo(2.26, 9);
  });

  it("is the element's own time while it is paused", () => {
    const plan = planFrame({ ...playing, playing: false }, edit, { ...reading, paused: true }, 9000);
    expect(plan.draw).toMatchObject({ kind: "picture", t: 2 });
    expect(plan.video).toEqual([]);
  });
});

describe("what plays beside the video", () => {
  it("keeps the clip backdrop looping with the edit's time", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    const clip = new FakeMedia(3);
    r.also(clip);
    r.inputs.compose = { ...r.inputs.compose!, style: { ...r.inputs.compose!.style, background: "vid:loop.mp4" } };
    r.inputs.media = { video: (file) => (file === "loop.mp4" ? (clip as unknown as HTMLVideoElement) : null) };
    r.playback.seekSource(4);
    r.playback.togglePlay();
    r.tick();
    expect(clip.paused).toBe(false);
    expect(clip.currentTime).toBeCloseTo(1, 1);
  });

  it("plays a section's video items only while its preview plays", () => {
    const item = new FakeMedia(5);
    const s = section("s", 2, 3, { media: [{ file: "item.mp4", kind: "video", caption: "" }] });
    const r = rig([{ start: 0, end: 10, speed: 1 }], [s]);
    r.inputs.media = { video: (file) => (file === "item.mp4" ? (item as unknown as HTMLVideoElement) : null) };
    r.playback.startSectionPreview("s", 1, true);
    r.tick();
    expect(item.paused).toBe(false);
    r.playback.togglePlay();
    r.tick();
    expect(item.paused).toBe(true);
  });

  it("keeps the webcam paused before its take and in step inside it", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    const cam = new FakeMedia(4);
    r.also(cam);
    r.inputs.webcamElement = cam as unknown as HTMLVideoElement;
    r.inputs.webcamTake = { url: "", startVideoSec: 1, duration: 4 };
    r.playback.togglePlay();
    r.run(0.5);
    expect(cam.paused).toBe(true);
    r.run(1);
    expect(cam.paused).toBe(false);
    expect(cam.currentTime).toBeCloseTo(r.video.currentTime - 1, 1);
  });
});

describe("edit modes", () => {
  const drawn = (mode: PreviewInputs["mode"]) => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    const recording = recordingContext(320, 180);
    r.inputs.canvas = { width: 320, height: 180, getContext: () => recording.ctx } as unknown as HTMLCanvasElement;
    r.inputs.mode = mode;
    r.inputs.contentOrigin = { x: 100, y: 50 };
    r.inputs.contentSize = { w: 1600, h: 900 };
    r.inputs.sourceOffset = { x: 140, y: 70 };
    r.inputs.pictureSize = { w: 800, h: 450 };
    r.playback.togglePlay();
    r.tick();
    return { r, images: recording.calls.filter((c) => c.name === "drawImage").map((c) => c.args.slice(1)) };
  };

  it.each([
    ["crop mode shows the content area", { kind: "crop" } as const, [100, 50, 1600, 900, 0, 0, 320, 180]],
    ["an area edit shows the bare picture", { kind: "area" } as const, [140, 70, 800, 450, 0, 0, 320, 180]],
  ])("%s over the whole canvas, and playback does not run", (_, mode, args) => {
    const { r, images } = drawn(mode);
    expect(images).toEqual([args]);
    expect(r.drawn).toEqual([]);
    expect(r.sink.time).toBe(0);
  });
});

describe("composing only when the picture would change", () => {
  const paused = () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    const webcam = new FakeMedia(60);
    r.also(webcam);
    r.inputs.webcamElement = webcam as unknown as HTMLVideoElement;
    r.inputs.webcamTake = { url: "", startVideoSec: 0, duration: 60 };
    r.inputs.compose!.style.webcam.enabled = true;
    return { r, webcam };
  };
  const frames = (r: Rig, n: number) => {
    const before = r.drawn.length;
    for (let i = 0; i < n; i++) r.tick();
    return r.drawn.length - before;
  };

  it("paused with nothing changing composes once, then not again for 100 display frames", () => {
    const { r } = paused();
    expect(frames(r, 1)).toBe(1);
    expect(frames(r, 100)).toBe(0);
  });

  it.each<[string, (r: Rig, webcam: FakeMedia) => void]>([
    ["the time", (r) => r.playback.seekSource(2)],
    ["the compose input", (r) => (r.inputs.compose = { ...r.inputs.compose! })],
    ["the track", (r) => (r.inputs.track = { ...r.inputs.track! })],
    ["the canvas size", (r) => (r.inputs.canvas!.width = 640)],
    ["a picture that loads", (r) => r.inputs.mediaVersion++],
    ["a new frame of the webcam", (_, webcam) => webcam.present()],
  ])("a change of %s composes exactly once more", (_, change) => {
    const { r, webcam } = paused();
    frames(r, 10);
    change(r, webcam);
    expect(frames(r, 100)).toBe(1);
  });

  it("an edit mode draws its picture once, and the composed frame comes back once when it ends", () => {
    const { r } = paused();
    const recording = recordingContext(320, 180);
    r.inputs.canvas = { width: 320, height: 180, getContext: () => recording.ctx } as unknown as HTMLCanvasElement;
    frames(r, 10);
    r.inputs.mode = { kind: "area" };
    const before = recording.calls.length;
    expect(frames(r, 100)).toBe(0);
    expect(recording.calls.slice(before).filter((c) => c.name === "drawImage")).toHaveLength(1);
    r.inputs.mode = { kind: "none" };
    expect(frames(r, 100)).toBe(1);
  });

  it("while the video plays, composes every display frame, each at a later time", () => {
    const { r } = paused();
    r.playback.togglePlay();
    expect(frames(r, 60)).toBe(60);
    const times = r.drawn.slice(-60).map((f) => f.outTime);
    expect(times.every((t, i) => i === 0 || t > times[i - 1])).toBe(true);
  });

  it("a frame drawn after an export starts again, as the canvas may have been drawn over", () => {
    const { r } = paused();
    frames(r, 10);
    r.inputs.exporting = true;
    expect(frames(r, 10)).toBe(0);
    r.inputs.exporting = false;
    expect(frames(r, 100)).toBe(1);
  });
});

/**
 * A decoder's window whose decodes land when the test says: frames are held in the order they
 * land, and every ask and release is logged.
 */
class FakeWindow implements FrameWindow {
  held: VideoFrame[] = [];
  asks: number[] = [];
  releases = 0;
  failed = false;
  private listeners = new Set<() => void>();
  get busy() {
    return this.asks.length > 0 && this.frameAt(this.asks[this.asks.length - 1]) === null;
  }
  /** The decode of frame `index` (30 fps) lands. */
  land(index: number) {
    this.held.push({ timestamp: Math.round((index / 30) * 1e6), displayWidth: 1920, displayHeight: 1080 } as VideoFrame);
    for (const l of this.listeners) l();
  }
  frameAt(t: number) {
    return this.held.find((f) => f.timestamp === Math.round((Math.floor(t * 30 + 1e-6) / 30) * 1e6)) ?? null;
  }
  nearest(t: number) {
    let best: VideoFrame | null = null;
    for (const f of this.held) if (!best || Math.abs(f.timestamp / 1e6 - t) < Math.abs(best.timestamp / 1e6 - t)) best = f;
    return best;
  }
  seek(t: number) {
    if (this.asks[this.asks.length - 1] !== t) this.asks.push(t);
  }
  release() {
    this.releases++;
    this.held = [];
  }
  onFrame(listener: () => void) {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }
  close() {}
}

describe("dragging the playhead", () => {
  const dragRig = async (clips: ClipSpan[] = [{ start: 0, end: 10, speed: 1 }]) => {
    const w = new FakeWindow();
    const opened: string[] = [];
    const r = rig(clips, [], 10, {
      seekWindow: (url) => {
        opened.push(url);
        return Promise.resolve(w);
      },
    });
    r.run(0.1);
    return { r, w, opened };
  };
  const open = () => new Promise((resolve) => setTimeout(resolve, 0));

  it("a click seeks the element alone and opens no window", async () => {
    const { r, w, opened } = await dragRig();
    r.playback.seekSource(4);
    r.run(0.2);
    expect(opened).toEqual([]);
    expect(w.asks).toEqual([]);
    expect(r.video.currentTime).toBe(4);
    expect(r.drawn.at(-1)).toMatchObject({ from: "element", t: 4 });
  });

  it("a press without a move opens the window and leaves the seek to the element", async () => {
    const { r, w, opened } = await dragRig();
    r.playback.seekSource(4);
    r.playback.scrub(true);
    await open();
    r.run(0.2);
    r.playback.scrub(false);
    r.run(0.2);
    expect(opened).toEqual(["asset/r.mp4"]);
    expect(w.asks).toEqual([]);
    expect(r.video.currentTime).toBe(4);
    expect(r.drawn.at(-1)).toMatchObject({ from: "element", t: 4 });
  });

  it("a drag draws each frame the window brings at its own time, once, and the element seeks once where it ends", async () => {
    const { r, w } = await dragRig();
    r.playback.scrub(true);
    await open();
    const before = r.drawn.length;
    let seeks = 0;
    r.video.addEventListener("seeked", () => seeks++);
    r.playback.seekSource(2);
    // Nothing of 2 s is held yet, however long the decode takes: the canvas keeps what it had.
    r.run(1);
    expect(r.drawn.length).toBe(before);
    w.land(60);
    r.run(0.1);
    expect(r.drawn.slice(before)).toMatchObject([{ from: "window", t: 2 }]);
    // On to 3 s: the frame held nearest it shows, composed at its own time, until the one at 3 s lands.
    r.playback.seekSource(3);
    r.run(0.1);
    w.land(87);
    r.run(0.1);
    w.land(90);
    r.run(0.1);
    const shown = r.drawn.slice(before).map((f) => [f.from, Math.round(f.t! * 30)]);
    expect(shown).toEqual([
      ["window", 60],
      ["window", 87],
      ["window", 90],
    ]);
    expect(w.asks).toEqual([2, 3]);
    // The element waited: the transport follows the playhead meanwhile.
    expect(seeks).toBe(0);
    expect(r.sink.time).toBe(3);
    r.playback.scrub(false);
    expect(r.video.currentTime).toBe(3);
    expect(w.releases).toBe(1);
    r.run(0.2);
    expect(seeks).toBe(1);
    expect(r.drawn.at(-1)).toMatchObject({ from: "element", t: 3 });
  });

  it("a drag shows no frame of the window that the edit cuts out", async () => {
    const { r, w } = await dragRig([
      { start: 0, end: 2, speed: 1 },
      { start: 3, end: 10, speed: 1 },
    ]);
    r.playback.scrub(true);
    await open();
    const before = r.drawn.length;
    r.playback.seekSource(3.5);
    // Frames from the key frame before 3.5 s land first: 2.5 s lies in the cut.
    w.land(75);
    r.run(0.2);
    expect(r.drawn.length).toBe(before);
    w.land(95);
    r.run(0.1);
    expect(r.drawn.slice(before).map((f) => [f.from, Math.round(f.t! * 30)])).toEqual([["window", 95]]);
    r.playback.scrub(false);
  });

  it("a drag whose window fails seeks the element at once and draws from it", async () => {
    const { r, w } = await dragRig();
    r.playback.scrub(true);
    await open();
    r.playback.seekSource(2);
    r.run(0.1);
    expect(r.video.currentTime).toBe(0);
    w.failed = true;
    r.run(0.2);
    expect(r.video.currentTime).toBe(2);
    expect(r.drawn.at(-1)).toMatchObject({ from: "element", t: 2 });
    r.playback.scrub(false);
  });
});

describe("the frame loop", () => {
  it("sleeps while paused and nothing changes, and runs again for an operation, a new frame and a wake", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    const webcam = new FakeMedia(60);
    r.inputs.webcamElement = webcam as unknown as HTMLVideoElement;
    r.inputs.webcamTake = { url: "", startVideoSec: 0, duration: 60 };
    r.inputs.compose!.style.webcam.enabled = true;
    const queue: FrameRequestCallback[] = [];
    const stop = startFrameLoop(
      r.playback,
      (cb) => queue.push(cb),
      () => void queue.splice(0),
    );
    /** Runs display frames until the loop sleeps (at most 50): how many ran. */
    const settle = () => {
      let n = 0;
      while (queue.length > 0 && n < 50) {
        n++;
        r.video.run(16);
        webcam.run(16);
        queue.shift()!(0);
      }
      return n;
    };
    expect(settle()).toBeLessThan(6);
    expect(r.drawn).toHaveLength(1);
    r.playback.seekSource(3);
    expect(settle()).toBeLessThan(8);
    expect(r.drawn.map((f) => f.outTime)).toEqual([0, 3]);
    webcam.present();
    settle();
    expect(r.drawn).toHaveLength(3);
    r.inputs.mediaVersion++;
    r.playback.wake();
    settle();
    expect(r.drawn).toHaveLength(4);
    // Playing never sleeps.
    r.playback.togglePlay();
    expect(settle()).toBe(50);
    stop();
    expect(queue).toHaveLength(0);
  });

  it("draws a paused seek in the event it lands, once, and a playing one at the next display frame", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    const queue: FrameRequestCallback[] = [];
    const stop = startFrameLoop(
      r.playback,
      (cb) => queue.push(cb),
      () => void queue.splice(0),
    );
    const display = (n: number) => {
      for (let i = 0; i < n && queue.length > 0; i++) queue.shift()!(0);
    };
    display(10);
    expect(r.drawn.map((f) => f.outTime)).toEqual([0]);
    r.playback.seekSource(3);
    display(1);
    expect(r.drawn).toHaveLength(1);
    // The seek lands: drawn there, and the frame the element then presents is that same one.
    r.video.run(16);
    expect(r.drawn.map((f) => f.outTime)).toEqual([0, 3]);
    display(10);
    expect(r.drawn).toHaveLength(2);
    // A new frame presented at the same time without a seek (the element catching up) still counts.
    r.video.present();
    display(10);
    expect(r.drawn).toHaveLength(3);

    r.playback.togglePlay();
    display(1);
    const drawn = r.drawn.length;
    r.playback.seekSource(6);
    r.video.run(16);
    expect(r.drawn).toHaveLength(drawn);
    display(1);
    expect(r.drawn[r.drawn.length - 1].outTime).toBeCloseTo(6, 1);
    stop();
  });

  it("draws nothing while an export runs or before the video can show a frame", () => {
    const r = rig([{ start: 0, end: 10, speed: 1 }]);
    r.inputs.exporting = true;
    r.tick();
    r.inputs.exporting = false;
    r.video.readyState = 1;
    r.tick();
    expect(r.drawn).toEqual([]);
    r.video.readyState = 2;
    r.tick();
    expect(r.drawn).toHaveLength(1);
  });

  it("re-arms itself before each frame, keeps going after a failing frame and stops for good", () => {
    const queue: FrameRequestCallback[] = [];
    let frames = 0;
    const stop = startFrameLoop(
      {
        frame() {
          frames++;
          if (frames === 2) throw new Error("broken frame");
        },
      },
      (cb) => queue.push(cb),
      () => queue.splice(0),
    );
    const errors: unknown[] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => errors.push(args);
    try {
      for (let i = 0; i < 3; i++) queue.shift()!(0);
    } finally {
      console.error = original;
    }
    expect(frames).toBe(3);
    expect(errors).toHaveLength(1);
    stop();
    expect(queue).toHaveLength(0);
  });
});
