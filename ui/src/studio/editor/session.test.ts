import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { RecordingMeta } from "../../bridge/types";
import { canRedo, canUndo } from "../../model/history";
import { parseProject, type Project } from "../../model/project";
import { sectionDefaults, type Section } from "../../model/elements/section";
import type { Effect } from "../../model/elements/effect";
import { newEffect } from "../../model/elements/effectCatalogue";
import { recordingEntry } from "../../testing/recordings";
import { addZoom, cutAtPlayhead, importBackgroundClip, nudgeSelected } from "../ops";
import type { PlaybackOps } from "../preview/types";
import { World, fakeLayer, MISSING } from "./fakes";
import { createEditorSession, SAVE_DELAY_MS, UNDO_DELAY_MS, type EditorSession } from "./session";

const flush = () => vi.advanceTimersByTimeAsync(0);

const stored = (patch: Partial<Project> = {}) => JSON.stringify({ version: 2, kind: "pelko-project", ...patch });

let world: World;
let session: EditorSession;
let back: number;
let renamed: string[];

function open(meta: RecordingMeta = recordingEntry(1_700_000_000_000)) {
  back = 0;
  renamed = [];
  session = createEditorSession(meta, "/v", world.deps(), { onBack: () => back++, onRenamed: (n) => renamed.push(n) });
  return session;
}

/** Project read, video ready after `duration` seconds of metadata. */
async function ready(project: string | Error = new Error(MISSING), duration = 10) {
  if (project instanceof Error) world.project.reject(project.message);
  else world.project.resolve(project);
  world.mouse.resolve({ samples: [], clicks: [], keys: [] });
  await flush();
  world.videos[0].loaded(duration);
  await flush();
}

const saved = (i = -1) => JSON.parse(world.writes.at(i)!.content) as Project;

beforeEach(() => {
  vi.useFakeTimers();
  world = new World();
});
afterEach(() => {
  session?.close();
  vi.useRealTimers();
});

describe("opening", () => {
  it.each([
    ["no pauses", [] as [number, number][], null, [[0, 10]]],
    [
      "pauses",
      [
        [2030, 3030],
        [6030, 7030],
      ] as [number, number][],
      null,
      [
        [0, 2],
        [3, 6],
        [7, 10],
      ],
    ],
    ["a project with clips", [[2030, 3030]] as [number, number][], [{ id: "a", start: 1, end: 4, speed: 2 }], [[1, 4]]],
    [
      "a project without clips",
      [[2030, 3030]] as [number, number][],
      [],
      [
        [0, 2],
        [3, 10],
      ],
    ],
  ])("with %s gives its clips", async (_, pauses, clips, spans) => {
    open(recordingEntry(1_700_000_000_000, { pauses }));
    await ready(clips ? stored({ clips }) : new Error(MISSING));
    expect(session.state.get().clips.map((c) => [c.start, c.end])).toEqual(spans);
  });

  it("uses the recorded length when the video states none", async () => {
    open(recordingEntry(1_700_000_000_000, { durationMs: 4_500 }));
    await ready(new Error(MISSING), Infinity);
    expect(session.state.get().duration).toBe(4.5);
    expect(session.state.get().clips).toMatchObject([{ start: 0, end: 4.5 }]);
  });

  it("makes a muted video of the recording and an empty track when the pointer file is missing", async () => {
    open();
    world.mouse.reject("No such file or directory (os error 2)");
    await flush();
    const v = world.videos[0];
    expect([v.src, v.muted, v.crossOrigin, v.preload]).toEqual(["asset:///v/rec-1700000000000.mp4", true, "anonymous", "auto"]);
    expect(session.state.get().track?.t.length).toBe(0);
    expect(world.logs).toContain("mouse data missing");
  });
});

describe("autosave", () => {
  it("writes nothing on open, then one compact save 800 ms after an edit, keys in document order", async () => {
    open();
    await ready();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(world.writes).toEqual([]);
    session.update((s) => ({ ...s, aspectKey: "1:1" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS - 1);
    expect(world.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(world.writes).toHaveLength(1);
    const { name, content } = world.writes[0];
    expect(name).toBe("rec-1700000000000.project.json");
    expect(content).not.toContain("\n");
    expect(Object.keys(JSON.parse(content))).toEqual([
      ...["version", "kind", "zooms", "blurs", "cams", "webcamSegs", "pops", "fx", "texts", "inserts", "clips"],
      ...["style", "aspectKey", "customAR", "crop", "audio"],
    ]);
    expect(session.state.get().saveStatus).toBe("saved");
    await vi.advanceTimersByTimeAsync(5_000);
    expect(world.writes).toHaveLength(1);
  });

  it("saves a burst of changes once, and a failed save leaves the status idle for the next change", async () => {
    open();
    await ready();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    world.failWrite = true;
    for (let i = 0; i < 5; i++) {
      session.update((s) => ({ ...s, aspectKey: i % 2 ? "1:1" : "4:3" }));
      await vi.advanceTimersByTimeAsync(200);
    }
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(session.state.get().saveStatus).toBe("idle");
    expect(world.logs).toContain("project save failed");
    world.failWrite = false;
    session.update((s) => ({ ...s, aspectKey: "21:9" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(world.writes).toHaveLength(1);
    expect(saved().aspectKey).toBe("21:9");
  });

  // A file that is not there (or holds nothing) is replaced; one that reads but is no project is
  // kept aside first; one that does not read, or cannot be kept aside, is never written.
  const project = "rec-1700000000000.project.json";
  const aside = "rec-1700000000000.project.unreadable.json";
  it.each<[string, string | Error, boolean, string[], string | null]>([
    ["missing", new Error(MISSING), false, [project], null],
    ["empty", "", false, [project], null],
    ["not JSON", "{", false, [aside, project], null],
    ["neither marker", '{"zooms":[]}', false, [aside, project], null],
    ["not readable", new Error("Permission denied (os error 13)"), false, [], "Permission denied (os error 13)"],
    ["not UTF-8", new Error("file is not valid UTF-8 text"), false, [], "file is not valid UTF-8 text"],
    ["not JSON, and the copy fails", "{", true, [], "not JSON"],
  ])("a project file that is %s", async (_, file, copyFails, names, unreadable) => {
    open();
    world.failWrite = copyFails;
    await ready(file);
    world.failWrite = false;
    session.update((s) => ({ ...s, aspectKey: "1:1" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    session.back();
    session.close();
    await flush();
    // Kept aside once, as it was, before the first save.
    expect(world.writes.map((w) => w.name).filter((n, i, all) => all.indexOf(n) === i)).toEqual(names);
    expect(world.writes.filter((w) => w.name === aside).map((w) => w.content)).toEqual(names.includes(aside) ? [file] : []);
    if (names.includes(project)) expect(saved().aspectKey).toBe("1:1");
    const state = session.state.get();
    expect(state.projectKeptAs).toBe(names.includes(aside) ? aside : null);
    if (unreadable === null) expect(state.projectUnreadable).toBeNull();
    else expect(state.projectUnreadable).toContain(unreadable);
    if (names.length !== 1) expect(world.logs.some((l) => l.includes("unreadable"))).toBe(true);
    expect(back).toBe(1);
  });
});

describe("closing", () => {
  it("writes an edit made 300 ms before the editor closes", async () => {
    open();
    await ready();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    session.update((s) => ({ ...s, aspectKey: "9:16" }));
    await vi.advanceTimersByTimeAsync(300);
    session.close();
    await flush();
    expect(world.writes).toHaveLength(1);
    expect(saved().aspectKey).toBe("9:16");
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(world.writes).toHaveLength(1);
  });

  it("before the program ends, writes an edit still waiting for its timer and answers once it is written", async () => {
    open();
    await ready();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(world.beforeExit.size).toBe(1);
    const [beforeExit] = world.beforeExit;
    // Nothing pending: answered at once, nothing written.
    await beforeExit();
    expect(world.writes).toHaveLength(0);

    session.update((s) => ({ ...s, style: { ...s.style, background: "ocean" } }));
    await vi.advanceTimersByTimeAsync(300);
    let release!: () => void;
    world.writeGate = new Promise((r) => (release = r));
    let answered = false;
    void beforeExit().then(() => (answered = true));
    await flush();
    expect(answered).toBe(false);
    // A second ask while the write runs waits for the same write.
    let again = false;
    void beforeExit().then(() => (again = true));
    release();
    await flush();
    expect([answered, again]).toEqual([true, true]);
    expect(world.writes).toHaveLength(1);
    expect(saved().style.background).toBe("ocean");
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(world.writes).toHaveLength(1);
    session.close();
    expect(world.beforeExit.size).toBe(0);
  });

  it("writes nothing on Back before the project is read, and stores nothing that arrives after closing", async () => {
    open(recordingEntry(1_700_000_000_000, { mic: { file: "m.wav", offsetMs: 0 } }));
    world.videos[0].loaded(10);
    session.back();
    session.close();
    const before = session.state.get();
    world.project.resolve(stored({ aspectKey: "1:1" }));
    world.mouse.resolve({ samples: [], clicks: [], keys: [] });
    world.layer("mic").resolve(fakeLayer("mic"));
    world.webcam.resolve({ startVideoSec: 0 });
    await vi.advanceTimersByTimeAsync(5_000);
    expect(world.writes).toEqual([]);
    expect(back).toBe(1);
    expect(session.state.get()).toBe(before);
    expect(world.audios).toEqual([]);
    expect(world.videos).toHaveLength(1);
    expect(world.videos[0].released).toBe(true);
  });

  it("writes once on Back, not again when the editor then closes", async () => {
    open();
    await ready();
    session.update((s) => ({ ...s, aspectKey: "4:5" }));
    session.back();
    session.close();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(world.writes).toHaveLength(1);
    expect(saved().aspectKey).toBe("4:5");
  });
});

describe("pictures", () => {
  it("asks for a sticker again on the next change of the effects after its load failed", async () => {
    open();
    await ready();
    const sticker = (patch: Partial<Effect>) => ({
      ...newEffect("sticker", 1, 10, [], "s1"),
      source: "gif" as const,
      file: "rec-1.media-5.gif",
      ...patch,
    });
    session.update((s) => ({ ...s, fx: [sticker({})] }));
    await flush();
    expect(world.stickerLoads).toEqual(["rec-1.media-5.gif asset:///v/rec-1.media-5.gif true"]);
    // A change elsewhere does not ask again; a change of the effects does.
    session.update((s) => ({ ...s, aspectKey: "1:1" }));
    world.stickerAnswers.push({ kind: "gif", width: 4, height: 4, frame: () => null });
    session.update((s) => ({ ...s, fx: [sticker({ x: 0.3 })] }));
    await flush();
    expect(world.stickerLoads).toHaveLength(2);
    // Emoji stickers and stickers without a file load nothing.
    session.update((s) => ({ ...s, fx: [...s.fx, sticker({ id: "s2", source: "emoji" }), sticker({ id: "s3", file: "" })] }));
    await flush();
    expect(world.stickerLoads).toHaveLength(3);
    expect(world.stickerLoads.at(-1)).toBe("rec-1.media-5.gif asset:///v/rec-1.media-5.gif true");
  });
});

describe("opening a saved project", () => {
  // Every load arriving late (layers, webcam take) after the history and the save timer started.
  async function reopen(file: string | Error) {
    const meta = recordingEntry(1_700_000_000_000, { mic: { file: "m.wav", offsetMs: 0 } });
    world = new World();
    open(meta);
    await ready(file);
    await vi.advanceTimersByTimeAsync(UNDO_DELAY_MS + SAVE_DELAY_MS);
    world.layer("mic").resolve(fakeLayer("mic"));
    await flush();
    world.webcam.resolve({ startVideoSec: 0.5 });
    await flush();
    world.videos[1].loaded(30);
    await vi.advanceTimersByTimeAsync(5_000);
  }

  it.each([
    ["saved by the editor", true],
    ["never saved", false],
  ])("a take %s opens with undo disabled and writes nothing", async (_, wasSaved) => {
    let file: string | Error = new Error(MISSING);
    if (wasSaved) {
      await reopen(file);
      session.update((s) => ({ ...s, aspectKey: "1:1" }));
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
      session.close();
      file = world.writes.at(-1)!.content;
    }
    await reopen(file);
    expect(world.writes).toEqual([]);
    expect(canUndo(session.state.get().history)).toBe(false);
    if (typeof file === "string") {
      expect(session.state.get().aspectKey).toBe("1:1");
      expect(session.state.get().webcamSegs).toEqual((JSON.parse(file) as Project).webcamSegs);
    }
    // The first edit is one step, and undoing it gives the project as it opened.
    const opened = session.state.get().history.stack[0];
    session.update((s) => ({ ...s, aspectKey: "4:5" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(world.writes).toHaveLength(1);
    session.undo();
    expect(session.state.get().history.stack[session.state.get().history.index]).toBe(opened);
    expect(canUndo(session.state.get().history)).toBe(false);
  });
});

describe("undo", () => {
  it("makes one step of ten quick moves; undo then redo gives the same project back", async () => {
    open();
    await ready();
    const first = session.state.get().style.padding;
    for (let i = 1; i <= 10; i++) {
      session.update((s) => ({ ...s, style: { ...s.style, padding: i / 100 } }));
      await vi.advanceTimersByTimeAsync(300);
    }
    await vi.advanceTimersByTimeAsync(400);
    const h = session.state.get().history;
    expect(h.stack).toHaveLength(2);
    const moved = JSON.stringify(session.state.get().style);
    session.undo();
    expect(session.state.get().style.padding).toBe(first);
    expect(canUndo(session.state.get().history)).toBe(false);
    await vi.advanceTimersByTimeAsync(400);
    expect(canRedo(session.state.get().history)).toBe(true);
    session.redo();
    expect(JSON.stringify(session.state.get().style)).toBe(moved);
  });

  it("undoes an edit made just before Undo is pressed", async () => {
    open();
    await ready();
    session.update((s) => ({ ...s, aspectKey: "1:1" }));
    await vi.advanceTimersByTimeAsync(100);
    session.undo();
    expect(session.state.get().aspectKey).toBe("16:9");
    session.redo();
    expect(session.state.get().aspectKey).toBe("1:1");
  });
});

describe("audio settings", () => {
  it("keeps stored settings of a layer still loading through the first save and applies them on arrival", async () => {
    open(recordingEntry(1_700_000_000_000, { mic: { file: "m.wav", offsetMs: 0 } }));
    const settings = { enabled: false, volume: 0.8, gate: 0.4, normalize: true };
    await ready(stored({ audio: { mic: settings } }));
    session.update((s) => ({ ...s, aspectKey: "1:1" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(saved().audio).toEqual({ mic: settings });
    world.layer("mic").resolve(fakeLayer("mic"));
    await flush();
    expect(session.state.get().layers).toMatchObject([{ kind: "mic", ...settings }]);
    expect(world.audios[0].src).toBe("asset://mic.wav");
    session.update((s) => ({ ...s, aspectKey: "4:3" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(parseProject(world.writes.at(-1)!.content)?.audio).toEqual({ mic: settings });
  });

  it("keeps the settings of a layer that failed to load", async () => {
    open(recordingEntry(1_700_000_000_000, { mic: { file: "m.wav", offsetMs: 0 }, systemAudio: { file: "s.wav", offsetMs: 0 } }));
    const mic = { enabled: true, volume: 1.2, gate: 0, normalize: false };
    await ready(stored({ audio: { mic, system: { enabled: false, volume: 1, gate: 0, normalize: false } } }));
    world.layer("mic").resolve(null);
    await flush();
    world.layer("system").resolve(fakeLayer("system"));
    await flush();
    session.update((s) => ({ ...s, aspectKey: "1:1" }));
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(saved().audio).toEqual({ mic, system: { enabled: false, volume: 1, gate: 0, normalize: false } });
  });

  it("takes the Sound tab's settings of a layer and leaves its buffers to the clean-up", async () => {
    open(recordingEntry(1_700_000_000_000, { mic: { file: "m.wav", offsetMs: 0 } }));
    await ready();
    const layer = fakeLayer("mic");
    world.layer("mic").resolve(layer);
    await flush();
    session.patchLayer("mic", { volume: 0.5, buffer: {} as AudioBuffer, label: "x" });
    expect(session.state.get().layers[0]).toMatchObject({ volume: 0.5, buffer: layer.buffer, label: "mic" });
  });
});

describe("webcam segment", () => {
  // A saved project is as the user left it; only a take with no project yet gets a first segment.
  it.each([
    ["no project file", null, 1, [[0.5, 10]]],
    ["a project with no segments", [], 0, []],
    ["a project with one of its own", [{ id: "w", start: 2, end: 3 }], 1, [[2, 3]]],
  ])("%s", async (_, webcamSegs, count, spans) => {
    open();
    await ready(webcamSegs ? stored({ webcamSegs: webcamSegs as never }) : new Error(MISSING));
    world.webcam.resolve({ startVideoSec: 0.5 });
    await flush();
    expect(world.videos[1].src).toBe("asset:///v/rec-1700000000000.webcam.webm");
    world.videos[1].loaded(30);
    await flush();
    const segs = session.state.get().webcamSegs;
    expect(segs).toHaveLength(count);
    expect(segs.map((s) => [s.start, s.end])).toEqual(spans);
    if (webcamSegs === null) {
      expect(segs[0]).toMatchObject({ transition: "cut", transitionDur: 0.45, outro: false });
      expect(segs[0].style).toEqual(session.state.get().style.webcam);
      expect(segs[0].style).not.toBe(session.state.get().style.webcam);
    }
  });
});

describe("selection", () => {
  const between: Section = { ...sectionDefaults(), id: "s1", kind: "title", at: 4, duration: 3, mode: "between" } as Section;
  const overlay: Section = { ...between, id: "s2", at: 6, duration: 1, mode: "overlay" };
  const calls: string[] = [];
  const ops: PlaybackOps = {
    togglePlay: () => {},
    seekSource: (t) => void calls.push(`seek ${t}`),
    seekOutput: () => {},
    stepFrames: () => {},
    goToStart: () => {},
    goToEnd: () => {},
    stop: () => {},
    startSectionPreview: (id, local, playing) => void calls.push(`preview ${id} ${local} ${playing}`),
    endSectionPreview: (resume) => void calls.push(`end ${resume}`),
    scrub: () => {},
  };

  it.each([
    ["z1", "zoom", "zoom"],
    ["b1", "blur", "effects"],
    ["w1", "wcam", "camera"],
    ["t1", "text", "text"],
  ])("selecting %s gives a %s block on the %s tab", async (id, kind, tab) => {
    open();
    await ready(
      stored({
        zooms: [{ id: "z1", start: 1, end: 2 }],
        blurs: [{ id: "b1", start: 1, end: 2 }],
        webcamSegs: [{ id: "w1", start: 1, end: 2 }],
        texts: [{ id: "t1", start: 1, end: 2 }],
      } as never),
    );
    session.update((s) => ({ ...s, editBlur: "b1", editPose: "from" }));
    session.selectBlock(id);
    const s = session.state.get();
    expect(s.selected).toEqual({ kind, id });
    expect(s.tab).toBe(tab);
    expect(s.editBlur).toBe(id === "b1" ? "b1" : null);
    expect(s.editPose).toBeNull();
    session.patch("zooms", "z1", { start: 1.5 });
    expect(session.state.get().zooms[0].start).toBe(1.5);
    session.update((x) => ({ ...x, zooms: [], blurs: [], webcamSegs: [], texts: [] }));
    expect(session.state.get().selected).toBeNull();
    expect(session.state.get().editBlur).toBeNull();
  });

  it("previews a between section paused and seeks into an overlay one", async () => {
    open();
    await ready(stored({ inserts: [between, overlay] }));
    calls.length = 0;
    session.setPlayback(ops);
    session.selectBlock("s1");
    session.selectBlock("s2");
    expect(calls).toEqual([`preview s1 ${Math.min(0.6, 0.4 * 3)} false`, `seek ${6 + 0.3}`]);
    expect(session.state.get().tab).toBe("inserts");
    session.selectBlock(null);
    expect(session.state.get().selected).toBeNull();
  });
});

describe("edit operations", () => {
  const calls: string[] = [];
  const ops = {
    stepFrames: (n: number) => void calls.push(`step ${n}`),
    seekSource: (t: number) => void calls.push(`seek ${t}`),
  } as unknown as PlaybackOps;

  it("run on the clock's playhead, keep the editor's own fields and hand their steps to playback", async () => {
    open();
    await ready();
    session.setPlayback(ops);
    calls.length = 0;
    session.clock.setTime(4);
    session.run(cutAtPlayhead, session.ids);
    expect(session.state.get().clips.map((c) => [c.start, c.end])).toEqual([
      [0, 4],
      [4, 10],
    ]);
    session.run(addZoom, session.ids);
    const s = session.state.get();
    expect(s.zooms.map((z) => [z.id, z.start, z.end])).toEqual([["zlfls1", 3.8, 6.5]]);
    expect(s.selected).toEqual({ kind: "zoom", id: "zlfls1" });
    expect(s.projectLoaded && s.ready).toBe(true);
    // The playhead is the clock's alone; the stored state does not keep a copy to go stale.
    expect("time" in s || "sectionPreview" in s).toBe(false);
    session.run(nudgeSelected, 3);
    expect(session.state.get().zooms[0].start).toBeCloseTo(3.8 + 3 / 60, 9);
    session.selectBlock(null);
    session.run(nudgeSelected, -10);
    expect(calls).toEqual(["step -10"]);
  });

  it.each([
    ["past the right edge, odd", { x: 1619, y: 3, w: 301, h: 201 }, { x: 1618, y: 3, w: 302, h: 202 }],
    ["larger than the content", { x: -10, y: 0, w: 5000, h: 1080 }, { x: 0, y: 0, w: 1920, h: 1080 }],
  ])("a project file's crop %s is kept inside the content", async (_, crop, kept) => {
    open();
    await ready(stored({ crop }));
    expect(session.state.get().crop).toEqual(kept);
  });

  it("applies an import to the state as it is when the copy is done", async () => {
    open();
    await ready();
    let copied: (name: string) => void = () => {};
    session.imports.openDialog = async () => "/home/u/clip.mp4";
    session.imports.importMedia = () => new Promise((resolve) => (copied = resolve));
    const running = importBackgroundClip(session.imports);
    await flush();
    session.clock.setTime(5);
    session.run(cutAtPlayhead, session.ids);
    copied("clip-1.mp4");
    await running;
    const s = session.state.get();
    expect(s.style.background).toBe("vid:clip-1.mp4");
    expect(s.clips).toHaveLength(2);
  });
});

describe("renaming", () => {
  it.each([
    ["  Intro  ", "Intro"],
    ["   ", ""],
  ])("sends %j trimmed", async (typed, sent) => {
    open();
    await session.rename(typed);
    expect(world.renames).toEqual([`rec-1700000000000 ${JSON.stringify(sent)}`]);
    expect(renamed).toEqual([sent]);
  });
});
