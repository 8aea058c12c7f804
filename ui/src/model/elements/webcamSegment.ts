// Webcam blocks: spans of the webcam lane with a look of their own.
import { boolOr, numberOr, oneOf } from "../guards";
import { normalizeWebcamStyle, type WebcamStyle } from "../webcamStyle";
import { storedElement } from "./stored";

export const webcamTransitions = ["cut", "fade", "morph"] as const;

/** Shorter segments are dropped when read. */
export const minWebcamSegmentSeconds = 0.01;

export interface WebcamSegment {
  id: string;
  start: number;
  end: number;
  style: WebcamStyle;
  transition: (typeof webcamTransitions)[number];
  transitionDur: number;
  outro: boolean;
}

export function normalizeWebcamSegment(v: unknown): WebcamSegment | null {
  const w = storedElement(v);
  if (!w) return null;
  const start = numberOr(w.start, 0);
  const end = numberOr(w.end, 0);
  if (end - start <= minWebcamSegmentSeconds) return null;
  return {
    id: w.id,
    start,
    end,
    style: normalizeWebcamStyle(w.style),
    transition: oneOf(w.transition, webcamTransitions, "cut"),
    transitionDur: numberOr(w.transitionDur, 0.45),
    outro: boolOr(w.outro, false),
  };
}
