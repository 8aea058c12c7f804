// Adding elements at the playhead, placing zoom targets, duplicating and text looks.
import { camera3DPresetKeys, presetPoses, type Camera3DBlock } from "../../model/elements/camera3d";
import type { BlurRegion } from "../../model/elements/blur";
import type { EffectKind } from "../../model/elements/effect";
import { effectCatalogueRow, newEffect } from "../../model/elements/effectCatalogue";
import type { PopOut } from "../../model/elements/popOut";
import type { Section } from "../../model/elements/section";
import { textLook, type TextLook } from "../../model/elements/textLooks";
import { textOverlayDefaults, type TextOverlay } from "../../model/elements/textOverlay";
import { maxZoomKeys, type ZoomBlock, type ZoomKey } from "../../model/elements/zoom";
import { oneOf } from "../../model/guards";
import { sectionFromTemplate, sectionTemplate, sectionTemplates } from "../../model/sectionTemplates";
import { pointerAt } from "../../render/camera/pointer";
import { drawingTrack, pictureSize } from "./derived";
import { unchanged, type OpAction, type OpResult, type OpsEnv } from "./result";
import { clearModes, withSelected } from "./selection";
import type { EditorState } from "./state";

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

const stop: OpAction = { kind: "stop" };

/** A block's span from the playhead: `before` seconds ahead of it, `after` past it, inside the recording. */
function spanAt(state: EditorState, before: number, after: number): { start: number; end: number } {
  return { start: Math.max(0, state.time - before), end: Math.min(state.duration, state.time + after) };
}

export function addZoom(state: EditorState, env: OpsEnv): OpResult {
  const track = drawingTrack(state);
  const p = track ? pointerAt(track, state.time) : null;
  const size = pictureSize(state);
  const cx = p ? clamp(p.x / size.w, 0.02, 0.98) : 0.5;
  const cy = p ? clamp(p.y / size.h, 0.02, 0.98) : 0.5;
  const zoom: ZoomBlock = { id: env.newId(), ...spanAt(state, 0.2, 2.5), scale: 1.8, cx, cy, follow: true };
  return { state: withSelected({ ...state, zooms: [...state.zooms, zoom] }, "zoom", zoom.id), actions: [] };
}

export function addBlur(state: EditorState, env: OpsEnv): OpResult {
  const blur: BlurRegion = {
    id: env.newId(),
    ...spanAt(state, 0.1, 4),
    x: 0.3,
    y: 0.3,
    w: 0.4,
    h: 0.25,
    strength: 0.7,
    feather: 0.35,
  };
  const next = withSelected(clearModes({ ...state, blurs: [...state.blurs, blur] }), "blur", blur.id);
  return { state: { ...next, tab: "effects", editBlur: blur.id }, actions: [stop] };
}

export function addCamera3D(state: EditorState, env: OpsEnv, preset = "tilt-in"): OpResult {
  const { from, to, float } = presetPoses(preset);
  const cam: Camera3DBlock = {
    id: env.newId(),
    ...spanAt(state, 0.1, 4),
    preset: oneOf(preset, camera3DPresetKeys, "custom"),
    from,
    to,
    ease: "cinematic",
    inDur: 0.6,
    outDur: 0.6,
    float,
    floatSpeed: 1,
    edgeBlur: 0.25,
    fullFrame: false,
    shadow: 0.6,
    lighting: 0.35,
    reflection: 0,
  };
  const next = withSelected({ ...state, cams: [...state.cams, cam] }, "cam", cam.id);
  return { state: { ...next, tab: "effects" }, actions: [] };
}

export function addPopOut(state: EditorState, env: OpsEnv): OpResult {
  const pop: PopOut = {
    id: env.newId(),
    ...spanAt(state, 0.1, 4),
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
  };
  const next = withSelected(clearModes({ ...state, pops: [...state.pops, pop] }), "pop", pop.id);
  return { state: { ...next, tab: "effects", editPop: pop.id }, actions: [stop] };
}

/** Where the playhead goes so that a new effect shows; null leaves it where it is. */
function effectShowTime(kind: EffectKind, start: number, end: number, transition: number): number | null {
  if (kind === "shake") return null;
  if (kind === "reveal") return Math.min(end - 0.05, start + 0.2);
  if (kind === "glitch") return (start + end) / 2;
  return Math.min(end - 0.05, start + transition + 0.25);
}

export function addEffect(state: EditorState, env: OpsEnv, kind: EffectKind): OpResult {
  const effect = newEffect(kind, state.time, state.duration, state.fx, env.newId());
  let next: EditorState = withSelected(clearModes({ ...state, fx: [...state.fx, effect] }), "fx", effect.id);
  next = { ...next, tab: "effects" };
  const actions: OpAction[] = [];
  const show = effectShowTime(kind, effect.start, effect.end, effect.transition);
  if (show !== null) actions.push({ kind: "seek", t: Math.max(0, show) });
  if (effectCatalogueRow(kind).needsRegion) {
    next = { ...next, editFx: effect.id };
    actions.push(stop);
  }
  return { state: next, actions };
}

const defaultTexts: Readonly<Record<string, string>> = { big: "42", quote: "Say something worth quoting", tag: "New" };

export function addText(state: EditorState, env: OpsEnv, lookKey: string): OpResult {
  const look: TextLook = textLook(lookKey) ?? textLook("title")!;
  const start = Math.max(0, state.time);
  const end = Math.min(state.duration, state.time + 3);
  const text: TextOverlay = {
    ...textOverlayDefaults,
    ...look.patch,
    id: env.newId(),
    start,
    end,
    look: look.key,
    text: defaultTexts[look.key] ?? "Your text",
  };
  const next = withSelected(clearModes({ ...state, texts: [...state.texts, text] }), "text", text.id);
  return { state: { ...next, tab: "text" }, actions: [{ kind: "seek", t: Math.min(end, start + text.animDur * 0.95) }] };
}

const byAt = (a: Section, b: Section) => a.at - b.at;

export function addSection(
  state: EditorState,
  env: OpsEnv,
  templateKey: string,
  mode: "between" | "overlay" = "between",
): OpResult {
  const template = sectionTemplate(templateKey) ?? sectionTemplates[0];
  const id = env.newId();
  const at = state.time;
  const overlay: Partial<Section> =
    mode === "overlay" ? { mode: "overlay", bg: "video", bgDim: 0.55, bgBlur: 0.25, transIn: "fade", transOut: "fade" } : {};
  const section: Section = { ...sectionFromTemplate(template, id, at), ...overlay, kind: template.kind, id, at };
  const inserts = [...state.inserts, section].sort(byAt);
  const next = withSelected(clearModes({ ...state, inserts }), "insert", id);
  const actions: OpAction[] = [];
  if (mode === "overlay") {
    if (state.sectionPreview) actions.push({ kind: "endSectionPreview", resume: false });
    actions.push({ kind: "seek", t: Math.min(state.duration, at + Math.min(1.4, 0.4 * section.duration)), nextTurn: true });
  } else {
    actions.push({
      kind: "startSectionPreview",
      id,
      local: Math.min(1.4, 0.4 * section.duration),
      playing: false,
      nextTurn: true,
    });
  }
  return { state: { ...next, tab: "inserts" }, actions };
}

/** "Move target" and "Point": the zoom's single target is placed on the preview. */
export function placeZoomTarget(state: EditorState, zoomId: string): OpResult {
  if (!state.zooms.some((z) => z.id === zoomId)) return unchanged(state);
  return { state: { ...clearModes(state), editZoom: { id: zoomId, point: 0 } }, actions: [stop] };
}

/** Turns a zoom into a path of points, or appends one; a path holds at most ten points. */
export function addZoomPoint(state: EditorState, zoomId: string): OpResult {
  const zoom = state.zooms.find((z) => z.id === zoomId);
  if (!zoom) return unchanged(state);
  const keys = zoom.keys ?? [];
  let patched: ZoomBlock;
  let point: number;
  if (keys.length < 2) {
    const { cx, cy, scale } = zoom;
    patched = {
      ...zoom,
      keys: [
        { t: 0, cx, cy, scale },
        { t: 1, cx: Math.min(0.95, cx + 0.25), cy, scale },
      ],
      follow: false,
    };
    point = 1;
  } else if (keys.length < maxZoomKeys) {
    const last = keys[keys.length - 1];
    const added: ZoomKey = {
      t: 1,
      cx: clamp(last.cx + 0.15, 0.05, 0.95),
      cy: clamp(last.cy + 0.15, 0.05, 0.95),
      scale: zoom.scale,
    };
    const all = [...keys, added];
    patched = { ...zoom, keys: all.map((k, i) => ({ ...k, t: i / (all.length - 1) })) };
    point = all.length - 1;
  } else {
    return unchanged(state);
  }
  const zooms = state.zooms.map((z) => (z.id === zoomId ? patched : z));
  return { state: { ...clearModes({ ...state, zooms }), editZoom: { id: zoomId, point } }, actions: [stop] };
}

export function duplicateText(state: EditorState, env: OpsEnv, textId: string): OpResult {
  const text = state.texts.find((t) => t.id === textId);
  if (!text) return unchanged(state);
  const copy: TextOverlay = { ...text, id: env.newId(), y: Math.min(0.95, text.y + text.size * 1.6) };
  return { state: withSelected({ ...state, texts: [...state.texts, copy] }, "text", copy.id), actions: [] };
}

export function duplicateSection(state: EditorState, env: OpsEnv, sectionId: string): OpResult {
  const section = state.inserts.find((s) => s.id === sectionId);
  if (!section) return unchanged(state);
  // Lists and objects are copied, so an edit of the copy leaves the original as it was.
  const copy: Section = { ...structuredClone(section), id: env.newId(), at: Math.min(state.duration, section.at + 0.01) };
  const inserts = [...state.inserts, copy].sort(byAt);
  return { state: withSelected({ ...state, inserts }, "insert", copy.id), actions: [] };
}

/** A look over an existing text: its patch without the placement, and its key. */
export function applyTextLook(state: EditorState, textId: string, lookKey: string): OpResult {
  const look = textLook(lookKey);
  if (!look || !state.texts.some((t) => t.id === textId)) return unchanged(state);
  const { x: _x, y: _y, ...patch } = look.patch;
  const texts = state.texts.map((t) => (t.id === textId ? { ...t, ...patch, look: look.key } : t));
  return { state: { ...state, texts }, actions: [] };
}
