// The reference edit's project: every kind of layer the compositor stacks, timed so that a few
// fixed frames each show one thing clearly (see referenceFrames).
import { normalizeCamera3DBlock, type Camera3DBlock } from "../../model/elements/camera3d";
import { newEffect } from "../../model/elements/effectCatalogue";
import type { Effect, EffectKind } from "../../model/elements/effect";
import { sectionDefaults, type Section } from "../../model/elements/section";
import { textOverlayDefaults, type TextOverlay } from "../../model/elements/textOverlay";
import type { ZoomBlock } from "../../model/elements/zoom";
import { defaultAspectKey, defaultCustomAspect, projectKind, projectVersion, type Project } from "../../model/project";
import { defaultStyle, type ProjectStyle } from "../../model/style";
import { smoothPointerTrack } from "../../render/camera/smoothing";
import { filterKeysForMode } from "../../render/drawers/keystrokes";
import type { ComposeInput, PointerTrack } from "../../render/types";
import { REFERENCE_H, REFERENCE_SECONDS, REFERENCE_W, centreOf, fractionOf, referenceBoxes as B } from "./layout";
import { referenceMeta, referenceTrack } from "./track";

/** The frames worth a golden, in video seconds, and what each shows. */
export const referenceFrames = [
  { t: 1, shows: "the webcam bubble and the window frame" },
  { t: 6, shows: "a held zoom on the Save button just after its click" },
  { t: 13, shows: "the multi-point zoom at its second point, the privacy blur and the loupe over it" },
  { t: 26, shows: "the typed name as keystrokes" },
  { t: 35, shows: "the 3D camera mid-move" },
  { t: 46, shows: "the push zoom" },
  { t: 53, shows: "both text overlays" },
] as const;

const aim = (p: { x: number; y: number }) => ({ cx: p.x / REFERENCE_W, cy: p.y / REFERENCE_H });

function zooms(): ZoomBlock[] {
  const chart = centreOf(B.chart);
  return [
    { id: "zoom-save", start: 4, end: 9, scale: 2, ...aim(centreOf(B.button)), follow: false },
    {
      id: "zoom-tour",
      start: 10,
      end: 17,
      scale: 1.8,
      ...aim(chart),
      follow: false,
      transition: 0.5,
      keys: [
        { t: 0, ...aim(chart), scale: 1.8 },
        // Far enough right that the whole field is in view.
        { t: 0.5, cx: 0.95, cy: 0.32, scale: 1.8 },
        { t: 1, ...aim(centreOf(B.list)), scale: 1.8 },
      ],
    },
    { id: "zoom-push", start: 43, end: 49, scale: 1.6, cx: 0.3, cy: 0.6, follow: false, mode: "push" },
  ];
}

function effect(kind: EffectKind, id: string, start: number, end: number, patch: Partial<Effect> = {}): Effect {
  return { ...newEffect(kind, start, REFERENCE_SECONDS, [], id), start, end, ...patch };
}

function effects(): Effect[] {
  return [
    effect("callout", "fx-callout", 5, 9, { ...fractionOf(B.button), text: "Save", lx: 0.55, ly: 0.72 }),
    effect("loupe", "fx-loupe", 12, 15.5),
    effect("trace", "fx-trace", 23.5, 28.5, { ...fractionOf(B.name) }),
  ];
}

function camera(): Camera3DBlock {
  // Through the model's reader, so the block carries every field a stored one does.
  const block = normalizeCamera3DBlock({
    id: "cam-hero",
    start: 31,
    end: 39,
    preset: "hero-rise",
    edgeBlur: 0.25,
    shadow: 0.6,
    lighting: 0.35,
    reflection: 0.25,
  });
  if (!block) throw new Error("the reference 3D block did not read");
  return block;
}

function text(id: string, start: number, end: number, patch: Partial<TextOverlay>): TextOverlay {
  return { ...textOverlayDefaults, id, start, end, ...patch };
}

function section(): Section {
  return {
    ...sectionDefaults(),
    id: "section-part-two",
    kind: "chapter",
    at: 21,
    duration: 2.5,
    title: "Part two",
    subtitle: "Typing and saving",
  };
}

function style(): ProjectStyle {
  const base = defaultStyle();
  return {
    ...base,
    background: "ocean",
    padding: 0.08,
    frame: "mac",
    frameTitle: "Dashboard",
    cursorStyle: "arrow",
    cursorSmoothing: 0.9,
    cursorFx: { ...base.cursorFx, halo: { ...base.cursorFx.halo, on: true }, ripple: { ...base.cursorFx.ripple, on: true } },
    zoomBlur: 0.5,
    keystrokes: { ...base.keystrokes, enabled: true, mode: "text", textStyle: "caps" },
    webcam: { ...base.webcam, enabled: true, mode: "bubble", position: "br", shape: "circle", size: 0.22 },
  };
}

/** The project document as the studio would save it. */
export function referenceProject(): Project {
  return {
    version: projectVersion,
    kind: projectKind,
    zooms: zooms(),
    blurs: [{ id: "blur-email", start: 11, end: 16.5, ...fractionOf(B.email), strength: 0.8, feather: 0.35 }],
    cams: [camera()],
    webcamSegs: [],
    pops: [],
    fx: effects(),
    texts: [
      text("text-title", 51, 57, { text: "Ship it in minutes", y: 0.42, look: "title" }),
      text("text-caption", 52, 58, { text: "Recorded and edited in Pelko", y: 0.6, size: 0.04, weight: 600, anim: "fade" }),
    ],
    inserts: [section()],
    // Two cuts (19.5 → 21 and 40 → 41 are left out) and a stretch at double speed.
    clips: [
      { id: "clip-1", start: 0, end: 19.5, speed: 1 },
      { id: "clip-2", start: 21, end: 40, speed: 1 },
      { id: "clip-3", start: 41, end: 48, speed: 2 },
      { id: "clip-4", start: 48, end: REFERENCE_SECONDS, speed: 1 },
    ],
    style: style(),
    aspectKey: defaultAspectKey,
    customAR: defaultCustomAspect(),
    crop: null,
    audio: {},
  };
}

/** The track the drawers get: smoothed by the style, keystrokes filtered for its display mode. */
export function referenceDrawingTrack(
  project: Project = referenceProject(),
  track: PointerTrack = referenceTrack(),
): PointerTrack {
  const smoothed = smoothPointerTrack(track, project.style.cursorSmoothing);
  return { ...smoothed, keys: filterKeysForMode(smoothed.keys, project.style.keystrokes.mode) };
}

/** What every frame of the reference edit is composed from. */
export function referenceComposeInput(project: Project = referenceProject()): ComposeInput {
  const { zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts, style } = project;
  return {
    meta: referenceMeta,
    track: referenceDrawingTrack(project),
    trimStart: 0,
    trimEnd: REFERENCE_SECONDS,
    zooms,
    blurs,
    cams,
    webcamSegs,
    pops,
    fx,
    texts,
    inserts,
    style,
  };
}
