// Playback's decisions as pure functions of the playback state, the edit and what the video
// element reports: each frame (frameStep.ts) and each operation (operations.ts) builds a plan
// that the rAF shell (playback.ts) applies to the media elements.
import type { ClipSpan } from "../../model/elements/clip";
import type { Section } from "../../model/elements/section";
import type { EditTimeline } from "../../model/editList";
import type { SectionPreview } from "./types";

export interface PlaybackState {
  /** The current source time (seconds). */
  time: number;
  playing: boolean;
  preview: SectionPreview | null;
  /** The source time of the previous frame, to notice a section being reached. */
  prevFrameTime: number;
  /** The last video time seen and the clock (ms) when it was seen: the frame-time estimate runs from it. */
  seen: { v: number; atMs: number } | null;
  /** The clock (ms) of the section preview's previous frame; null right after a start or a pause. */
  previewMarkMs: number | null;
}

export const initialPlaybackState = (): PlaybackState => ({
  time: 0,
  playing: false,
  preview: null,
  prevFrameTime: 0,
  seen: null,
  previewMarkMs: null,
});

/** What the frame step reads of the muted video element. */
export interface VideoReading {
  currentTime: number;
  paused: boolean;
  playbackRate: number;
  /** NaN or Infinity while unknown. */
  duration: number;
}

/** The edit as the frame step reads it. */
export interface EditView {
  inserts: readonly Section[];
  clipSpans: readonly ClipSpan[];
  timeline: EditTimeline;
  /** The trim end (the video's duration), source seconds. */
  duration: number;
  fps: number;
}

export type VideoAction = { kind: "pause" } | { kind: "play" } | { kind: "seek"; t: number } | { kind: "rate"; rate: number };

export type FrameDraw =
  | { kind: "nothing" }
  | { kind: "section"; section: Section; local: number; outTime: number }
  /** The composed frame at source time t; the side media play at `speed`. */
  | { kind: "picture"; t: number; speed: number };

/** The changes one frame or one operation makes. */
export interface PlaybackPlan {
  state: PlaybackState;
  /** For the muted video element, in order. */
  video: VideoAction[];
  /** The audio layers and the webcam pause (playback paused, or a section stands in for the video). */
  pauseSideMedia: boolean;
}

export interface FramePlan extends PlaybackPlan {
  draw: FrameDraw;
}

/** A time "in a clip" within this much of its ends, and a jump shorter than this is not made. */
export const CLIP_TOLERANCE = 0.001;
export const MIN_JUMP = 0.01;
/** Play within this much of the end starts again from the beginning. */
export const END_TOLERANCE = 0.05;

/** Accumulates a step's state changes and the video's actions. */
export class Step {
  readonly video: VideoAction[] = [];
  pauseSideMedia = false;
  constructor(
    public state: PlaybackState,
    readonly edit: EditView,
  ) {}

  set(patch: Partial<PlaybackState>): void {
    this.state = { ...this.state, ...patch };
  }

  pause(): void {
    this.video.push({ kind: "pause" });
  }

  play(): void {
    this.video.push({ kind: "play" });
  }

  seek(t: number): void {
    this.video.push({ kind: "seek", t });
  }

  startPreview(section: Section, local: number, playing: boolean): void {
    this.pause();
    this.seek(section.at);
    this.set({ time: section.at, prevFrameTime: section.at, preview: { id: section.id, local }, previewMarkMs: null, playing });
  }

  /** Leaves the preview for the video at source time t, playing or not. */
  toVideo(t: number, playing: boolean): void {
    this.seek(t);
    this.set({ preview: null, time: t, prevFrameTime: t, playing });
    if (playing) this.play();
  }

  /**
   * Playback goes on with the timeline entry after entry i: the next section's preview or the
   * next piece of video. False when no entry follows.
   */
  goOnAfter(i: number, fromTime: number): boolean {
    const next = this.edit.timeline.entries[i + 1];
    if (!next) return false;
    if (next.kind === "insert") this.startPreview(next.insert, 0, true);
    else if (next.start - fromTime > MIN_JUMP || this.state.preview) this.toVideo(next.start, true);
    else this.set({ prevFrameTime: fromTime });
    return true;
  }

  plan(): PlaybackPlan {
    return { state: this.state, video: this.video, pauseSideMedia: this.pauseSideMedia };
  }

  stopAt(t: number): void {
    this.pause();
    this.seek(t);
    this.set({ playing: false, time: t, prevFrameTime: t });
  }
}

/** Index of the last video entry that ends at or before source time t; -1 when none does. */
export function lastVideoEndedBy(timeline: EditTimeline, t: number): number {
  let found = -1;
  timeline.entries.forEach((e, i) => {
    if (e.kind === "video" && e.end <= t + CLIP_TOLERANCE) found = i;
  });
  return found;
}

/** The output time the transport shows. */
export function shownOutputTime(state: PlaybackState, timeline: EditTimeline): number {
  if (state.preview) {
    const span = timeline.insertSpan(state.preview.id);
    if (span) return span.start + state.preview.local;
  }
  return timeline.srcToOut(state.time);
}

/** How far a section that replaces the video may move the video on: its end, less a little. */
export function resumeLimit(section: Pick<Section, "at" | "duration">, videoDuration: number): number {
  return Number.isFinite(videoDuration) && videoDuration > 0 ? videoDuration - END_TOLERANCE : section.at + section.duration;
}
