// The webcam lane: which segment's look the Camera tab edits, splitting and merging segments.
import type { WebcamSegment } from "../../model/elements/webcamSegment";
import { defaultWebcamStyle, type WebcamStyle } from "../../model/webcamStyle";
import { webcamRange } from "./derived";
import { unchanged, type OpResult, type OpsEnv } from "./result";
import { deselect, withSelected } from "./selection";
import type { EditorState } from "./state";

/** A cut closer than this to a segment's end would leave a sliver. */
const splitMargin = 0.2;

/** The selected segment, else the one under the playhead, else the first; null without segments. */
export function activeWebcamSegment(state: EditorState): WebcamSegment | null {
  const segs = state.webcamSegs;
  const selected = state.selected?.kind === "wcam" ? segs.find((s) => s.id === state.selected!.id) : undefined;
  return selected ?? segs.find((s) => s.start <= state.time && state.time < s.end) ?? segs[0] ?? null;
}

/** The look the Camera tab shows: the active segment's, or the project's without segments. */
export function activeWebcamLook(state: EditorState): WebcamStyle {
  return activeWebcamSegment(state)?.style ?? state.style.webcam;
}

export function patchWebcamLook(state: EditorState, patch: Partial<WebcamStyle>): EditorState {
  const active = activeWebcamSegment(state);
  if (!active) return { ...state, style: { ...state.style, webcam: { ...state.style.webcam, ...patch } } };
  const webcamSegs = state.webcamSegs.map((s) => (s.id === active.id ? { ...s, style: { ...s.style, ...patch } } : s));
  return { ...state, webcamSegs };
}

/** The camera switch: the project's webcam look turns on or off. */
export function setWebcamEnabled(state: EditorState, enabled: boolean): EditorState {
  return { ...state, style: { ...state.style, webcam: { ...state.style.webcam, enabled } } };
}

export function splitWebcamAtPlayhead(state: EditorState, env: OpsEnv): OpResult {
  const t = state.time;
  const i = state.webcamSegs.findIndex((s) => s.start + splitMargin < t && t < s.end - splitMargin);
  if (i < 0) return unchanged(state);
  const seg = state.webcamSegs[i];
  const head: WebcamSegment = { ...seg, id: env.newId(), start: seg.start, end: t, style: structuredClone(seg.style) };
  const tail: WebcamSegment = {
    id: env.newId(),
    start: t,
    end: seg.end,
    style: structuredClone(seg.style),
    transition: "morph",
    transitionDur: 0.55,
    outro: false,
  };
  const webcamSegs = [...state.webcamSegs.slice(0, i), head, tail, ...state.webcamSegs.slice(i + 1)];
  const next = withSelected({ ...state, webcamSegs }, "wcam", tail.id);
  return { state: { ...next, tab: "camera" }, actions: [] };
}

/** One segment over the whole take with the default look; nothing while the take's range is unknown. */
export function mergeWebcamSegments(state: EditorState, env: OpsEnv): OpResult {
  const range = webcamRange(state);
  if (!range) return unchanged(state);
  const seg: WebcamSegment = {
    id: env.newId(),
    start: range.start,
    end: range.end,
    style: defaultWebcamStyle(),
    transition: "cut",
    transitionDur: 0.45,
    outro: false,
  };
  return { state: deselect({ ...state, webcamSegs: [seg] }), actions: [] };
}
