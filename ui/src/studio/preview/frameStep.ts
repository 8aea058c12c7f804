// One display frame's playback decisions: the frame-time estimate, sections reached, gaps between
// clips, the end of the edit and the clip's speed.
import { speedAt } from "../../model/clips";
import type { ClipSpan } from "../../model/elements/clip";
import { sectionResumeTime } from "../../model/editList";
import {
  CLIP_TOLERANCE,
  MIN_JUMP,
  Step,
  lastVideoEndedBy,
  resumeLimit,
  type EditView,
  type FrameDraw,
  type FramePlan,
  type PlaybackState,
  type VideoReading,
} from "./step";
import type { SectionPreview } from "./types";

/**
 * The frame estimate: the video's time, run on smoothly between its coarse updates by the
 * clock, never more than one frame ahead of it.
 */
export function estimateFrameTime(
  video: VideoReading,
  seen: PlaybackState["seen"],
  nowMs: number,
  fps: number,
): { t: number; seen: { v: number; atMs: number } } {
  const v = video.currentTime;
  if (video.paused) return { t: v, seen: { v, atMs: nowMs } };
  const mark = seen && seen.v === v ? seen : { v, atMs: nowMs };
  const ahead = Math.max(0, ((nowMs - mark.atMs) / 1000) * video.playbackRate);
  return { t: Math.min(v + 1 / Math.max(1, fps), v + ahead), seen: mark };
}

function sectionFrame(step: Step, preview: SectionPreview, nowMs: number, videoDuration: number): FrameDraw {
  const { inserts, timeline } = step.edit;
  const section = inserts.find((s) => s.id === preview.id && s.mode !== "overlay");
  if (!section) {
    step.set({ preview: null });
    return { kind: "nothing" };
  }
  let local = preview.local;
  if (step.state.playing) {
    const mark = step.state.previewMarkMs;
    if (mark !== null) local += Math.max(0, nowMs - mark) / 1000;
    step.set({ previewMarkMs: nowMs });
    if (local >= section.duration) {
      const i = timeline.entries.findIndex((e) => e.kind === "insert" && e.insert.id === section.id);
      if (i < 0) {
        // Not in the edit any more: resume where the section leaves the video.
        step.toVideo(sectionResumeTime(section, resumeLimit(section, videoDuration)), true);
        return { kind: "nothing" };
      }
      if (!step.goOnAfter(i, section.at)) {
        // The edit ends with this section: hold its last frame, stopped at the end.
        local = section.duration;
        step.set({ playing: false, previewMarkMs: null });
      } else return { kind: "nothing" };
    }
    step.set({ preview: { id: section.id, local } });
  } else step.set({ previewMarkMs: null });
  const span = timeline.insertSpan(section.id);
  return { kind: "section", section, local, outTime: (span ? span.start : timeline.srcToOut(section.at)) + local };
}

/**
 * Whether playback at t is still inside a clip. A clip's end is its own no more: a frame there
 * would show the output time after what follows (a section, or the gap's next clip).
 */
function playsIn(clips: readonly ClipSpan[], t: number): boolean {
  return clips.some((c) => c.start - CLIP_TOLERANCE <= t && t < c.end);
}

/** One frame's decisions for a ready video (readyState ≥ 2) with no edit mode on. */
export function planFrame(state: PlaybackState, edit: EditView, video: VideoReading, nowMs: number): FramePlan {
  const step = new Step(state, edit);
  const done = (draw: FrameDraw, pauseSideMedia = false): FramePlan => ({ ...step.plan(), pauseSideMedia, draw });
  if (state.preview) return done(sectionFrame(step, state.preview, nowMs, video.duration), true);

  const estimate = estimateFrameTime(video, state.seen, nowMs, edit.fps);
  let t = estimate.t;
  step.set({ seen: estimate.seen, time: t });

  // The end of the video: go on with what follows the last clip, or stop there.
  if (step.state.playing && t >= edit.duration) {
    const last = lastVideoEndedBy(edit.timeline, edit.duration);
    if (last >= 0 && edit.timeline.entries[last + 1]) {
      step.goOnAfter(last, edit.duration);
      return done({ kind: "nothing" }, true);
    }
    t = edit.duration;
    step.stopAt(t);
  }

  if (!step.state.playing) step.set({ prevFrameTime: t });
  else {
    const prev = step.state.prevFrameTime;
    const reached = edit.inserts.find((s) => s.mode !== "overlay" && s.at > prev && s.at <= t);
    if (reached) {
      step.startPreview(reached, 0, true);
      return done({ kind: "nothing" }, true);
    }
    step.set({ prevFrameTime: t });
  }

  // Out of every clip: on to the next entry after the clip just left (a section, or the next clip), or stop.
  if (step.state.playing && edit.clipSpans.length > 0 && !playsIn(edit.clipSpans, t)) {
    const left = lastVideoEndedBy(edit.timeline, t);
    const firstVideo = edit.timeline.entries.findIndex((e) => e.kind === "video");
    const i = left >= 0 ? left : firstVideo - 1;
    const next = edit.timeline.entries[i + 1];
    if (next?.kind === "insert") {
      step.startPreview(next.insert, 0, true);
      return done({ kind: "nothing" }, true);
    }
    if (next?.kind === "video") {
      if (next.start - t > MIN_JUMP) {
        step.seek(next.start);
        t = next.start;
        step.set({ time: t, prevFrameTime: t });
      }
    } else {
      step.pause();
      step.set({ playing: false });
    }
  }

  const speed = speedAt(edit.clipSpans, t);
  if (Math.abs(video.playbackRate - speed) > 0.001) step.video.push({ kind: "rate", rate: speed });
  return done({ kind: "picture", t, speed });
}
