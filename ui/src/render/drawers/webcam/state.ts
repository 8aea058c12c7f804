// Which webcam look is in force at a time: the block under the playhead, its entrance from the
// block before it and its exit when nothing takes over.
import { clamp01 } from "../../../base/math";
import type { WebcamSegment } from "../../../model/elements/webcamSegment";
import type { WebcamTransition } from "../../../model/webcamLooks";
import type { WebcamStyle } from "../../../model/webcamStyle";
import type { ComposeInput } from "../../types";
import { isOn } from "./values";

export interface WebcamState {
  /** None: nothing of the camera is drawn (an entering block may still fade the previous one out). */
  look: WebcamStyle | null;
  /** The adjacent block's look the entrance starts from. */
  previous: WebcamStyle | null;
  /** The entrance, 0 to 1. */
  progress: number;
  kind: WebcamTransition;
  /** The exit, 1 down to 0. */
  out: number;
}

/** Two blocks closer than this are adjacent: one hands over to the other. */
const ADJACENT_S = 0.02;
/** Shorter transitions snap. */
const MIN_TRANSITION_S = 0.02;

export const emptyWebcamState = (): WebcamState => ({ look: null, previous: null, progress: 1, kind: "cut", out: 1 });

const settled = (look: WebcamStyle | null): WebcamState => ({ look, previous: null, progress: 1, kind: "cut", out: 1 });

function takesOver(next: WebcamSegment | undefined, block: WebcamSegment): boolean {
  return next !== undefined && next.start - block.end < ADJACENT_S && isOn(next.style.enabled) && next.transition !== "cut";
}

export function activeWebcamState(project: Pick<ComposeInput, "style" | "webcamSegs">, t: number): WebcamState {
  const master = project.style.webcam;
  if (!isOn(master.enabled)) return emptyWebcamState();
  const segs = project.webcamSegs;
  if (segs.length === 0) return settled(master);
  const i = segs.findIndex((s) => s.start <= t && t < s.end);
  if (i < 0) return emptyWebcamState();
  const block = segs[i];
  const look = isOn(block.style.enabled) ? block.style : null;
  const d = Math.max(0, block.transitionDur);
  const kind = block.transition;

  let out = 1;
  if (block.outro && kind !== "cut" && d >= MIN_TRANSITION_S && t > block.end - d && !takesOver(segs[i + 1], block))
    out = clamp01((block.end - t) / d);

  if (kind === "cut" || d < MIN_TRANSITION_S || t >= block.start + d)
    return { look, previous: null, progress: 1, kind: out < 1 ? kind : "cut", out };

  const before = segs[i - 1];
  const previous = before && block.start - before.end < ADJACENT_S && isOn(before.style.enabled) ? before.style : null;
  return { look, previous, progress: clamp01((t - block.start) / d), kind, out };
}
