import { describe, expect, it } from "vitest";
import { recordingEntry } from "../../testing/recordings";
import type { Clip } from "../../model/elements/clip";
import type { TextOverlay } from "../../model/elements/textOverlay";
import type { WebcamSegment } from "../../model/elements/webcamSegment";
import type { ZoomBlock } from "../../model/elements/zoom";
import { presetPoses } from "../../model/elements/camera3d";
import { textOverlayDefaults } from "../../model/elements/textOverlay";
import { defaultWebcamStyle } from "../../model/webcamStyle";
import type { PointerTrack } from "../../render/types";
import {
  addBlur,
  addCamera3D,
  addEffect,
  addPopOut,
  addSection,
  addText,
  addZoom,
  addZoomPoint,
  applyCrop,
  applyTextLook,
  croppedTo,
  cutAtPlayhead,
  deleteButton,
  deleteClip,
  deleteSelection,
  duplicateSection,
  duplicateText,
  elementIds,
  fitCrop,
  initialEditorState,
  mergeWebcamSegments,
  nudgeSelected,
  activeWebcamLook,
  patchWebcamLook,
  removeElement,
  runActions,
  selectBlock,
  setClipSpeed,
  shortcutFor,
  splitWebcamAtPlayhead,
  startCrop,
  type EditorState,
  type OpsEnv,
} from ".";

function counterEnv(): OpsEnv {
  let n = 0;
  let c = 0;
  return { newId: () => `z${++n}`, newClipId: () => `c${++c}` };
}

/** A 10 s, 30 fps recording of 1920 × 1080 with one clip over it all. */
function editor(changes: Partial<EditorState> = {}): EditorState {
  const base = initialEditorState(recordingEntry(1_000, { fps: 30 }));
  return { ...base, duration: 10, clips: [{ id: "c0", start: 0, end: 10, speed: 1 }], ...changes };
}

/** The pointer rests at (x, y) picture pixels for the whole take. */
function restingPointer(x: number, y: number): PointerTrack {
  const n = 11;
  return {
    t: Float64Array.from({ length: n }, (_, i) => i),
    x: new Float64Array(n).fill(x),
    y: new Float64Array(n).fill(y),
    buttons: new Uint8Array(n),
    clicks: [],
    keys: [],
  };
}

const zoom = (id: string, start: number, end: number): ZoomBlock => ({
  id,
  start,
  end,
  scale: 1.8,
  cx: 0.5,
  cy: 0.5,
  follow: true,
});
const text = (id: string, start: number, end: number): TextOverlay => ({ ...textOverlayDefaults, id, start, end });
const segment = (id: string, start: number, end: number): WebcamSegment => ({
  id,
  start,
  end,
  style: { ...defaultWebcamStyle(), size: 0.4, shape: "square" },
  transition: "fade",
  transitionDur: 0.3,
  outro: true,
});
const press = (key: string, code: string, mods: { shift?: boolean; alt?: boolean } = {}) =>
  shortcutFor({
    key,
    code,
    ctrlKey: false,
    metaKey: false,
    shiftKey: !!mods.shift,
    altKey: !!mods.alt,
    focus: "other",
    exporting: false,
  })!.action;

const twoClips: Clip[] = [
  { id: "a", start: 0, end: 4, speed: 1 },
  { id: "b", start: 4, end: 10, speed: 1 },
];

const edgeCases: [string, () => void][] = [
  [
    "a zoom added 0.1 s before the end of 10 s spans 9.7 to 10",
    () => {
      const { state } = addZoom(editor({ time: 9.9 }), counterEnv());
      expect(state.zooms).toEqual([
        { id: "z1", start: expect.closeTo(9.7, 9), end: 10, scale: 1.8, cx: 0.5, cy: 0.5, follow: true },
      ]);
      expect(state.selected).toEqual({ kind: "zoom", id: "z1" });
    },
  ],
  [
    "with a project crop the zoom target is the pointer's place in the cropped picture",
    () => {
      const track = restingPointer(1000, 600);
      const plain = addZoom(editor({ time: 5, track }), counterEnv()).state.zooms[0];
      expect([plain.cx, plain.cy]).toEqual([expect.closeTo(1000 / 1920, 6), expect.closeTo(600 / 1080, 6)]);
      const crop = { x: 200, y: 100, w: 1200, h: 800 };
      const cropped = addZoom(editor({ time: 5, track, crop }), counterEnv()).state.zooms[0];
      expect([cropped.cx, cropped.cy]).toEqual([expect.closeTo(800 / 1200, 6), expect.closeTo(500 / 800, 6)]);
      // A pointer outside the crop still aims inside the picture.
      const edge = addZoom(editor({ time: 5, track: restingPointer(100, 2000), crop }), counterEnv()).state.zooms[0];
      expect([edge.cx, edge.cy]).toEqual([0.02, 0.98]);
    },
  ],
  [
    "Delete on a clip takes the zooms and texts wholly inside; one starting 0.02 s before stays; the clip menu keeps all",
    () => {
      const given = editor({
        clips: twoClips,
        selectedClip: "b",
        zooms: [zoom("inside", 4.005, 10), zoom("early", 3.98, 6)],
        texts: [text("t-inside", 5, 6), text("t-after-a", 1, 2)],
        inserts: addSection(editor({ time: 5 }), counterEnv(), "title").state.inserts,
        webcamSegs: [segment("w", 5, 6)],
        editBlur: "x",
      });
      const { state } = deleteSelection(given);
      expect(state.clips.map((c) => c.id)).toEqual(["a"]);
      expect(state.zooms.map((z) => z.id)).toEqual(["early"]);
      expect(state.texts.map((t) => t.id)).toEqual(["t-after-a"]);
      expect(state.inserts).toHaveLength(1);
      expect(state.webcamSegs).toHaveLength(1);
      expect([state.selectedClip, state.editBlur]).toEqual([null, null]);
      const menu = deleteClip(given, "b").state;
      expect(menu.clips.map((c) => c.id)).toEqual(["a"]);
      expect(menu.zooms).toHaveLength(2);
      expect(menu.texts).toHaveLength(2);
      expect(menu.selectedClip).toBeNull();
    },
  ],
  [
    "the only clip cannot be deleted, by Delete or the clip menu",
    () => {
      const given = editor({ selectedClip: "c0", zooms: [zoom("z", 1, 2)] });
      expect(deleteSelection(given).state).toBe(given);
      expect(deleteClip(given, "c0").state).toBe(given);
    },
  ],
  [
    "a cut 0.1 s from a clip's start does nothing; one in the middle splits it",
    () => {
      const near = editor({ clips: twoClips, time: 4.1 });
      expect(cutAtPlayhead(near, counterEnv()).state).toBe(near);
      const { state } = cutAtPlayhead(editor({ clips: twoClips, time: 7, selectedClip: "b" }), counterEnv());
      expect(state.clips).toEqual([
        twoClips[0],
        { id: "c1", start: 4, end: 7, speed: 1 },
        { id: "c2", start: 7, end: 10, speed: 1 },
      ]);
      expect(state.selectedClip).toBeNull();
    },
  ],
  [
    "a webcam split 0.1 s from a segment's end does nothing; merging resets the look",
    () => {
      const take = { url: "cam.webm", startVideoSec: -0.5, duration: 20 };
      const near = editor({ webcamSegs: [segment("w", 0, 5)], time: 4.9, webcamTake: take });
      expect(splitWebcamAtPlayhead(near, counterEnv()).state).toBe(near);
      const merged = mergeWebcamSegments({ ...near, selected: { kind: "wcam", id: "w" } }, counterEnv()).state;
      expect(merged.webcamSegs).toEqual([
        { id: "z1", start: 0, end: 10, style: defaultWebcamStyle(), transition: "cut", transitionDur: 0.45, outro: false },
      ]);
      expect(merged.selected).toBeNull();
      // Without a take its range is unknown.
      const noTake = editor({ webcamSegs: [segment("w", 0, 5)] });
      expect(mergeWebcamSegments(noTake, counterEnv()).state).toBe(noTake);
    },
  ],
  [
    "an eleventh zoom point is refused",
    () => {
      let state = addZoom(editor({ time: 2 }), counterEnv()).state;
      for (let i = 0; i < 9; i++) state = addZoomPoint(state, "z1").state;
      expect(state.zooms[0].keys).toHaveLength(10);
      expect(state.editZoom).toEqual({ id: "z1", point: 9 });
      const refused = addZoomPoint(state, "z1");
      expect(refused.state).toBe(state);
      expect(refused.actions).toEqual([]);
    },
  ],
  [
    "Alt + Right nudges a selected section's at by one frame; with nothing selected it steps the playhead",
    () => {
      const action = press("ArrowRight", "ArrowRight", { alt: true });
      expect(action).toEqual({ kind: "nudge", frames: 1 });
      if (action.kind !== "nudge") throw new Error("not a nudge");
      const added = addSection(editor({ time: 2 }), counterEnv(), "title").state;
      const nudged = nudgeSelected(added, action.frames);
      expect(nudged.state.inserts[0].at).toBeCloseTo(2 + 1 / 30, 9);
      expect(nudged.actions).toEqual([]);
      const idle = editor({ time: 2 });
      expect(nudgeSelected(idle, action.frames)).toEqual({ state: idle, actions: [{ kind: "stepFrames", n: 1 }] });
      expect(press("ArrowLeft", "ArrowLeft", { alt: true, shift: true })).toEqual({ kind: "nudge", frames: -10 });
    },
  ],
  [
    "a crop stays inside the content: rounded, even, clamped, and the whole content within 2 px is no crop",
    () => {
      const content = { w: 1920, h: 1080 };
      expect(croppedTo({ x: 1619, y: 3, w: 301, h: 201 }, content)).toEqual({ x: 1618, y: 3, w: 302, h: 202 });
      expect(croppedTo({ x: 1, y: 0.5, w: 1918, h: 1078 }, content)).toBeNull();
      expect(croppedTo({ x: 2, y: 0, w: 1918, h: 1078 }, content)).toEqual({ x: 2, y: 0, w: 1918, h: 1078 });
      // A crop read from a file.
      expect(fitCrop({ x: -10, y: 0, w: 5000, h: 1080 }, content)).toEqual({ x: 0, y: 0, w: 1920, h: 1080 });
      expect(fitCrop({ x: 1900, y: 1070, w: 0.4, h: 3 }, content)).toEqual({ x: 1900, y: 1070, w: 2, h: 4 });
      const started = startCrop(editor({ crop: null }));
      expect(started.state.cropRect).toEqual({ x: 0, y: 0, w: 1920, h: 1080 });
      expect(started.actions).toEqual([{ kind: "stop" }]);
      const applied = applyCrop({ ...started.state, cropRect: { x: 1619, y: 3, w: 301, h: 201 } }).state;
      expect([applied.crop, applied.cropMode]).toEqual([{ x: 1618, y: 3, w: 302, h: 202 }, false]);
    },
  ],
];

describe("edit operations: the edge cases", () => {
  it.each(edgeCases)("%s", (_, check) => check());
});

describe("element ids", () => {
  it('are "z", the milliseconds in base 36 and a counter from 1', () => {
    const ids = elementIds(() => 1_700_000_000_123);
    const ms = (1_700_000_000_123).toString(36);
    expect([ids(), ids(), ids()]).toEqual([`z${ms}1`, `z${ms}2`, `z${ms}3`]);
  });
});

describe("adding elements", () => {
  it("gives each kind its whole default record at the playhead, selected, with its tab, mode and playback step", () => {
    const at = editor({ time: 3, tab: "audio" });
    const blur = addBlur(at, counterEnv());
    expect(blur.state.blurs).toEqual([
      { id: "z1", start: 2.9, end: 7, x: 0.3, y: 0.3, w: 0.4, h: 0.25, strength: 0.7, feather: 0.35 },
    ]);
    expect([blur.state.selected, blur.state.tab, blur.state.editBlur]).toEqual([{ kind: "blur", id: "z1" }, "effects", "z1"]);
    expect(blur.actions).toEqual([{ kind: "stop" }]);

    const pop = addPopOut({ ...at, editZoom: { id: "old", point: 2 } }, counterEnv());
    expect(pop.state.pops[0]).toEqual({
      id: "z1",
      start: 2.9,
      end: 7,
      x: 0.32,
      y: 0.3,
      w: 0.36,
      h: 0.28,
      scale: 1.8,
      tx: 0.5,
      ty: 0.5,
      dim: 0.55,
      blur: 0.4,
      radius: 0.12,
      shadow: 0.7,
      border: 0.2,
      borderColor: "#ffffff",
      transition: 0.55,
      ease: "spring",
      keepSource: true,
    });
    expect([pop.state.editPop, pop.state.editZoom, pop.state.tab]).toEqual(["z1", null, "effects"]);

    const cam = addCamera3D(at, counterEnv(), "orbit").state.cams[0];
    const poses = presetPoses("orbit");
    expect(cam).toEqual({
      id: "z1",
      start: 2.9,
      end: 7,
      preset: "orbit",
      from: poses.from,
      to: poses.to,
      ease: "cinematic",
      inDur: 0.6,
      outDur: 0.6,
      float: poses.float,
      floatSpeed: 1,
      edgeBlur: 0.25,
      fullFrame: false,
      shadow: 0.6,
      lighting: 0.35,
      reflection: 0,
    });
    expect(addCamera3D(at, counterEnv()).state.cams[0].preset).toBe("tilt-in");
    // The new block is another selection: an area edit of another element ends.
    const zoomed = addZoom({ ...blur.state, editPose: "to" }, { newId: () => "z9", newClipId: () => "c" }).state;
    expect([zoomed.selected, zoomed.editBlur, zoomed.editPose, zoomed.blurs.length]).toEqual([
      { kind: "zoom", id: "z9" },
      null,
      null,
      1,
    ]);
  });

  it("numbers callouts after those present and moves the playhead so that the effect shows", () => {
    const env = counterEnv();
    let state = editor({ time: 2 });
    state = addEffect(state, env, "callout").state;
    const second = addEffect(state, env, "callout");
    expect(second.state.fx.map((e) => e.number)).toEqual([1, 2]);
    expect(second.state.editFx).toBe("z2");
    const callout = second.state.fx[1];
    expect(second.actions).toEqual([
      { kind: "seek", t: Math.min(callout.end - 0.05, callout.start + callout.transition + 0.25) },
      { kind: "stop" },
    ]);

    const cases: [Parameters<typeof addEffect>[2], (e: { start: number; end: number }) => number | null][] = [
      ["reveal", (e) => Math.min(e.end - 0.05, e.start + 0.2)],
      ["glitch", (e) => (e.start + e.end) / 2],
      ["shake", () => null],
    ];
    for (const [kind, expected] of cases) {
      const r = addEffect(editor({ time: 2 }), counterEnv(), kind);
      const seek = r.actions.find((a) => a.kind === "seek");
      const want = expected(r.state.fx[0]);
      expect(seek ? (seek as { t: number }).t : null, kind).toBe(want);
    }
    // A frame look needs no region: no area edit, playback goes on.
    const grade = addEffect(editor({ time: 2 }), counterEnv(), "grade");
    expect([grade.state.editFx, grade.actions.some((a) => a.kind === "stop")]).toEqual([null, false]);
  });

  it("makes texts from a look with its default words and shows their entrance", () => {
    const words = (look: string) => addText(editor({ time: 1 }), counterEnv(), look).state.texts[0];
    expect([words("big").text, words("quote").text, words("tag").text, words("neon").text]).toEqual([
      "42",
      "Say something worth quoting",
      "New",
      "Your text",
    ]);
    const lower = addText(editor({ time: 1 }), counterEnv(), "lower");
    expect(lower.state.texts[0]).toMatchObject({
      look: "lower",
      x: 0.22,
      y: 0.84,
      align: "left",
      start: 1,
      end: 4,
      bg: "#141414",
    });
    expect(lower.actions).toEqual([{ kind: "seek", t: 1 + 0.6 * 0.95 }]);
    expect(lower.state.tab).toBe("text");
    const unknown = words("no-such-look");
    expect([unknown.look, unknown.size]).toEqual(["title", 0.11]);
  });

  it("applies a look without moving the text, and duplicates below it", () => {
    const env = counterEnv();
    let state = addText(editor({ time: 1 }), env, "lower").state;
    state = applyTextLook(state, "z1", "pill").state;
    expect(state.texts[0]).toMatchObject({ look: "pill", bg: "#0a84ff", x: 0.22, y: 0.84 });
    state = duplicateText(state, env, "z1").state;
    expect(state.texts[1]).toMatchObject({ id: "z2", look: "pill", y: expect.closeTo(0.84 + 0.045 * 1.6, 9) });
    state = duplicateText(state, env, "z2").state;
    expect(state.texts[2].y).toBe(0.95);
    expect(state.selected).toEqual({ kind: "text", id: "z3" });
  });

  it("places sections by at, with the overlay fields, and asks for the preview on the next turn", () => {
    const env = counterEnv();
    let state = addSection(editor({ time: 6 }), env, "title").state;
    const overlay = addSection({ ...state, time: 2 }, env, "title", "overlay");
    state = overlay.state;
    expect(state.inserts.map((s) => [s.id, s.at])).toEqual([
      ["z2", 2],
      ["z1", 6],
    ]);
    expect(state.inserts[0]).toMatchObject({
      mode: "overlay",
      bg: "video",
      bgDim: 0.55,
      bgBlur: 0.25,
      transIn: "fade",
      transOut: "fade",
    });
    const d = state.inserts[0].duration;
    expect(overlay.actions).toEqual([{ kind: "seek", t: 2 + Math.min(1.4, 0.4 * d), nextTurn: true }]);
    // A running preview ends at once.
    const previewing = addSection(
      { ...state, time: 2, sectionPreview: { id: "z1", local: 0.4 } },
      counterEnv(),
      "title",
      "overlay",
    );
    expect(previewing.actions[0]).toEqual({ kind: "endSectionPreview", resume: false });
    const between = addSection(editor({ time: 6 }), counterEnv(), "nope");
    expect(between.state.inserts[0].mode).toBe("between");
    expect(between.actions).toEqual([
      {
        kind: "startSectionPreview",
        id: "z1",
        local: Math.min(1.4, 0.4 * between.state.inserts[0].duration),
        playing: false,
        nextTurn: true,
      },
    ]);
    const copy = duplicateSection(state, env, "z2").state;
    expect(copy.inserts.map((s) => [s.id, s.at])).toEqual([
      ["z2", 2],
      ["z3", 2.01],
      ["z1", 6],
    ]);
  });
});

describe("deleting", () => {
  it("a selected block ends its edit mode; a section's running preview ends", () => {
    const zoomed = { ...addZoom(editor({ time: 2 }), counterEnv()).state, editZoom: { id: "z1", point: 0 } };
    const gone = deleteSelection(zoomed).state;
    expect([gone.zooms, gone.selected, gone.editZoom]).toEqual([[], null, null]);
    const section = { ...addSection(editor({ time: 2 }), counterEnv(), "title").state, sectionPreview: { id: "z1", local: 0.3 } };
    expect(deleteSelection(section).actions).toEqual([{ kind: "endSectionPreview", resume: false }]);
  });

  it("a panel's remove button removes by id and clears the selection and that element's edit mode", () => {
    const state = { ...addBlur(editor({ time: 2 }), counterEnv()).state };
    const next = removeElement(state, "blur", "z1").state;
    expect([next.blurs, next.selected, next.editBlur]).toEqual([[], null, null]);
    expect(removeElement(state, "blur", "missing").state).toBe(state);
  });

  it("the delete button names what Delete removes", () => {
    expect(deleteButton({ selected: null, selectedClip: null })).toEqual({ disabled: true, tip: "Select something to delete" });
    expect(deleteButton({ selected: null, selectedClip: "a" })).toEqual({ disabled: false, tip: "Delete section" });
    expect(deleteButton({ selected: { kind: "zoom", id: "z" }, selectedClip: null }).tip).toBe("Delete block");
    // With both selected Delete removes the block, so the tip says so.
    expect(deleteButton({ selected: { kind: "zoom", id: "z" }, selectedClip: "a" }).tip).toBe("Delete block");
  });
});

describe("clips", () => {
  it("store a clamped speed on the given or the selected clip", () => {
    const state = editor({ clips: twoClips, selectedClip: "b" });
    expect(setClipSpeed(state, 20).state.clips.map((c) => c.speed)).toEqual([1, 8]);
    expect(setClipSpeed(state, Number.NaN, "a").state.clips.map((c) => c.speed)).toEqual([1, 1]);
    expect(setClipSpeed(state, 0.1, "a").state.clips.map((c) => c.speed)).toEqual([0.2, 1]);
  });
});

describe("the webcam look", () => {
  it("belongs to the selected segment, else the one under the playhead, else the first, else the project", () => {
    const segs = [segment("a", 0, 3), segment("b", 3, 6)];
    const bare = editor({ time: 1 });
    expect(activeWebcamLook(bare)).toBe(bare.style.webcam);
    const under = patchWebcamLook(editor({ webcamSegs: segs, time: 4 }), { size: 0.1 });
    expect(under.webcamSegs.map((s) => s.style.size)).toEqual([0.4, 0.1]);
    const selected = patchWebcamLook(editor({ webcamSegs: segs, time: 4, selected: { kind: "wcam", id: "a" } }), { size: 0.2 });
    expect(selected.webcamSegs.map((s) => s.style.size)).toEqual([0.2, 0.4]);
    const past = patchWebcamLook(editor({ webcamSegs: segs, time: 8 }), { size: 0.3 });
    expect(past.webcamSegs.map((s) => s.style.size)).toEqual([0.3, 0.4]);
    const none = patchWebcamLook(editor(), { size: 0.5 });
    expect([none.style.webcam.size, activeWebcamLook(none).size]).toEqual([0.5, 0.5]);
  });

  it("splits the segment under the playhead into two with their own looks; the second morphs in", () => {
    const { state } = splitWebcamAtPlayhead(editor({ webcamSegs: [segment("w", 0, 5)], time: 2 }), counterEnv());
    const [head, tail] = state.webcamSegs;
    expect(head).toMatchObject({ id: "z1", start: 0, end: 2, transition: "fade", outro: true });
    expect(tail).toMatchObject({ id: "z2", start: 2, end: 5, transition: "morph", transitionDur: 0.55, outro: false });
    expect(head.style).toEqual(tail.style);
    expect(head.style).not.toBe(tail.style);
    expect([state.selected, state.tab]).toEqual([{ kind: "wcam", id: "z2" }, "camera"]);
  });
});

describe("selecting", () => {
  it("switches to the block's tab, ends other edits, and previews a section", () => {
    let state = addSection(editor({ time: 5 }), counterEnv(), "title").state;
    state = { ...addBlur({ ...state, selected: null }, { newId: () => "b1", newClipId: () => "c" }).state };
    const picked = selectBlock({ ...state, editPose: "from" }, "z1");
    expect([picked.state.tab, picked.state.editBlur, picked.state.editPose]).toEqual(["inserts", null, null]);
    expect(picked.actions).toEqual([
      { kind: "startSectionPreview", id: "z1", local: Math.min(0.6, 0.4 * state.inserts[0].duration), playing: false },
    ]);
    const cleared = selectBlock(picked.state, null).state;
    expect(cleared.selected).toBeNull();
  });

  it("ends a running preview, paused, before seeking into an overlay section", () => {
    const state = addSection(editor({ time: 2 }), counterEnv(), "title", "overlay").state;
    const seek = { kind: "seek", t: 2 + Math.min(0.5, 0.3 * state.inserts[0].duration) };
    expect(selectBlock({ ...state, selected: null }, "z1").actions).toEqual([seek]);
    const previewing = { ...state, selected: null, sectionPreview: { id: "other", local: 0.3 } };
    expect(selectBlock(previewing, "z1").actions).toEqual([{ kind: "endSectionPreview", resume: false }, seek]);
  });
});

describe("playback steps", () => {
  it("run in order, the next-turn ones only when the deferred turn comes", () => {
    const calls: string[] = [];
    const playback = {
      togglePlay: () => calls.push("toggle"),
      seekSource: (t: number) => calls.push(`seek ${t}`),
      seekOutput: (t: number) => calls.push(`seekOut ${t}`),
      stepFrames: (n: number) => calls.push(`step ${n}`),
      goToStart: () => calls.push("start"),
      goToEnd: () => calls.push("end"),
      stop: () => calls.push("stop"),
      startSectionPreview: (id: string, local: number, playing: boolean) => calls.push(`preview ${id} ${local} ${playing}`),
      endSectionPreview: (resume: boolean) => calls.push(`end preview ${resume}`),
      scrub: (held: boolean) => calls.push(`scrub ${held}`),
    };
    const deferred: (() => void)[] = [];
    const overlay = addSection(editor({ time: 2, sectionPreview: { id: "s", local: 0.2 } }), counterEnv(), "title", "overlay");
    runActions(overlay.actions, playback, (run) => deferred.push(run));
    expect(calls).toEqual(["end preview false"]);
    deferred.forEach((run) => run());
    expect(calls).toEqual(["end preview false", `seek ${2 + Math.min(1.4, 0.4 * overlay.state.inserts[0].duration)}`]);
    runActions(nudgeSelected(editor(), -10).actions, playback, () => {});
    expect(calls[2]).toBe("step -10");
  });
});
