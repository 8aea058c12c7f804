import { describe, expect, it } from "vitest";
import { buildEditTimeline } from "../../model/editList";
import { isInClips, trimClips } from "../../model/clips";
import { parseProject } from "../../model/project";
import { camera3DAt } from "../../render/camera/camera3d";
import { pointerAt, pointerVisibility } from "../../render/camera/pointer";
import { zoomCameraAt, zoomSourceRect } from "../../render/camera/zoom";
import { activeKeyGroup } from "../../render/drawers/keystrokes";
import { activeWebcamState } from "../../render/drawers/webcam";
import {
  REFERENCE_H,
  REFERENCE_SECONDS,
  REFERENCE_W,
  referenceBoxes as B,
  referenceComposeInput,
  referenceFrames,
  referenceMouseTrack,
  referenceProject,
  referenceTrack,
} from "./index";

const project = referenceProject();
const input = referenceComposeInput(project);
const track = input.track;
const inside = (p: { x: number; y: number } | null, b: { x: number; y: number; w: number; h: number }) =>
  p !== null && p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h;
const crop = (t: number, zooms = project.zooms.filter((z) => z.mode !== "push")) =>
  zoomSourceRect(zoomCameraAt(zooms, t, track, REFERENCE_W, REFERENCE_H), REFERENCE_W, REFERENCE_H);

describe("the reference project", () => {
  it("reads back through the project reader unchanged", () => {
    const text = JSON.stringify(project);
    expect(parseProject(text)).toEqual(project);
  });

  it("is a 60 s edit with two cuts, a double-speed clip and a chapter card between clips", () => {
    const timeline = buildEditTimeline(trimClips(project.clips, 0, REFERENCE_SECONDS), project.inserts);
    expect(timeline.entries.map((e) => (e.kind === "video" ? `${e.start}-${e.end}@${e.speed}` : "card"))).toEqual([
      "0-19.5@1",
      "card",
      "21-40@1",
      "41-48@2",
      "48-60@1",
    ]);
    expect(timeline.outDuration).toBeCloseTo(19.5 + 2.5 + 19 + 3.5 + 12, 9);
  });

  it("keeps every golden frame inside a clip", () => {
    for (const { t } of referenceFrames) expect(isInClips(project.clips, t)).toBe(true);
  });
});

describe("the reference frames each show what they are for", () => {
  it("1 s: the webcam bubble over the framed card, the pointer in view", () => {
    expect(activeWebcamState(input, 1).look?.mode).toBe("bubble");
    expect(project.style.frame).toBe("mac");
    expect(pointerVisibility(track, 1, project.style.cursorHideDelay)).toBe(1);
    expect(crop(1)).toEqual({ sx: 0, sy: 0, sw: REFERENCE_W, sh: REFERENCE_H });
  });

  it("6 s: the zoom holds on the Save button, clicked a moment before", () => {
    const view = crop(6);
    expect(view.sw).toBeCloseTo(REFERENCE_W / 2, 6);
    expect(crop(6.5)).toEqual(view);
    const click = track.clicks.find((c) => c.t <= 6 && 6 - c.t < 0.5);
    expect(inside(click ?? null, B.button)).toBe(true);
    expect(click!.x).toBeGreaterThan(view.sx);
    expect(click!.x).toBeLessThan(view.sx + view.sw);
  });

  it("13 s: the multi-point zoom rests on the e-mail field, blurred, with the loupe on the pointer over it", () => {
    const view = crop(13);
    expect(view.sw).toBeCloseTo(REFERENCE_W / 1.8, 6);
    expect(crop(13.2)).toEqual(view);
    const [email] = project.blurs;
    const field = { x: email.x * REFERENCE_W, y: email.y * REFERENCE_H, w: email.w * REFERENCE_W, h: email.h * REFERENCE_H };
    expect(field.x).toBeGreaterThan(view.sx);
    expect(field.x + field.w).toBeLessThan(view.sx + view.sw);
    expect(email.start + 0.2).toBeLessThan(13);
    expect(email.end - 0.2).toBeGreaterThan(13);
    const loupe = project.fx.find((e) => e.kind === "loupe")!;
    expect(loupe.follow).toBe(true);
    expect(loupe.start < 13 && 13 < loupe.end).toBe(true);
    expect(inside(pointerAt(track, 13), field)).toBe(true);
  });

  it("26 s: the name being typed shows as keystrokes", () => {
    const group = activeKeyGroup(track.keys, 26, project.style.keystrokes.duration);
    expect(group?.text).toBe("Hello from Pelk");
  });

  it("28 s: Ctrl+S shows as one chord", () => {
    const group = activeKeyGroup(track.keys, 28, project.style.keystrokes.duration);
    expect(group?.items.map((i) => i.label)).toEqual(["Ctrl", "+", "S"]);
  });

  it("35 s: the 3D camera is fully lifted and halfway through its move", () => {
    const state = camera3DAt(project.cams, 35)!;
    const [cam] = project.cams;
    const half = (cam.from.scale + cam.to.scale) / 2;
    expect(state.shadow).toBe(cam.shadow);
    expect(state.pose.scale).toBeCloseTo(half, 2);
    expect(Math.abs(state.pose.rx - (cam.from.rx + cam.to.rx) / 2)).toBeLessThan(3.2 * cam.float + 0.01);
    expect(camera3DAt(project.cams, 30)).toBeNull();
    expect(camera3DAt(project.cams, 40)).toBeNull();
  });

  it("46 s: only the push zoom is in force, and it holds", () => {
    const push = project.zooms.filter((z) => z.mode === "push");
    expect(zoomCameraAt(push, 46, track, REFERENCE_W, REFERENCE_H).scale).toBeCloseTo(1.6, 9);
    expect(crop(46)).toEqual({ sx: 0, sy: 0, sw: REFERENCE_W, sh: REFERENCE_H });
  });

  it("53 s: both texts have finished entering", () => {
    const shown = project.texts.filter((x) => x.start + x.animDur <= 53 && 53 <= x.end);
    expect(shown).toHaveLength(2);
  });
});

describe("the reference pointer file", () => {
  it("is stored only on change, in time order, and converts to the picture's pixels and video seconds", () => {
    const file = referenceMouseTrack();
    const times = file.samples.map((s) => s[0]);
    expect(times).toEqual([...times].sort((a, b) => a - b));
    for (let i = 1; i < file.samples.length; i++) expect(file.samples[i].slice(1)).not.toEqual(file.samples[i - 1].slice(1));
    const raw = referenceTrack();
    expect(raw.t[0]).toBe(0);
    expect(raw.t[raw.t.length - 1]).toBeLessThan(REFERENCE_SECONDS);
    expect(raw.clicks.map((c) => c.t)).toEqual([5.7, 22.6, 33, 45.2]);
  });

  it("rests still between moves, so the idle pointer fades out", () => {
    const raw = referenceTrack();
    expect(raw.t.filter((t) => t > 6 && t < 7.9)).toHaveLength(0);
    expect(pointerVisibility(raw, 7.9, 1.6)).toBe(0);
    expect(pointerVisibility(raw, 58, 1.6)).toBe(0);
    // Moving, it is never still for long.
    expect(pointerAt(raw, 2)).not.toEqual(pointerAt(raw, 2.1));
  });

  it("holds the left button for each click, on the control it clicks", () => {
    const raw = referenceTrack();
    expect(pointerAt(raw, 5.75)?.buttons).toBe(1);
    expect(pointerAt(raw, 5.9)?.buttons).toBe(0);
    expect(inside(raw.clicks[0], B.button)).toBe(true);
    expect(inside(raw.clicks[1], B.name)).toBe(true);
  });
});
