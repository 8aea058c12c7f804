// The playback operations as plans: what the transport, the timeline, the shortcuts and the
// panels ask for, decided from the playback state, the edit and the video's report.
import { stepFrame } from "../../model/clips";
import { sectionResumeTime } from "../../model/editList";
import type { Section } from "../../model/elements/section";
import {
  END_TOLERANCE,
  Step,
  lastVideoEndedBy,
  resumeLimit,
  shownOutputTime,
  type EditView,
  type PlaybackPlan,
  type PlaybackState,
  type VideoReading,
} from "./step";

export type PlaybackOp =
  | { kind: "togglePlay" }
  | { kind: "seekSource"; t: number }
  | { kind: "seekOutput"; T: number }
  | { kind: "stepFrames"; n: number }
  | { kind: "goToStart" }
  | { kind: "goToEnd" }
  | { kind: "stop" }
  | { kind: "startSectionPreview"; id: string; local: number; playing: boolean }
  | { kind: "endSectionPreview"; resume: boolean };

const between = (edit: EditView, id: string): Section | undefined =>
  edit.inserts.find((s) => s.id === id && s.mode !== "overlay");

function seekSource(step: Step, video: VideoReading, t: number): void {
  if (!Number.isFinite(t)) return;
  const end = Number.isFinite(step.edit.duration) && step.edit.duration > 0 ? step.edit.duration : Number.POSITIVE_INFINITY;
  const at = Math.min(end, Math.max(0, t));
  step.seek(at);
  // Seeking out of a section preview while playing plays on from there: the preview had paused the video.
  const resume = step.state.playing && (video.paused || step.state.preview !== null);
  step.set({ preview: null, previewMarkMs: null, time: at, prevFrameTime: at });
  if (resume) step.play();
}

function seekOutput(step: Step, video: VideoReading, T: number, playing: boolean): void {
  if (!Number.isFinite(T)) return;
  const located = step.edit.timeline.locate(T);
  if (located.kind === "insert") step.startPreview(located.insert, located.local, playing);
  else {
    step.set({ playing });
    seekSource(step, video, located.t);
  }
}

/** Play from the start of the edit: its first section, or its first frame. */
function restart(step: Step, video: VideoReading): void {
  seekOutput(step, video, 0, true);
}

function togglePlay(step: Step, video: VideoReading): void {
  const { state, edit } = step;
  const atEnd = shownOutputTime(state, edit.timeline) >= edit.timeline.outDuration - END_TOLERANCE;
  if (state.preview) {
    if (!state.playing && atEnd) restart(step, video);
    else step.set({ playing: !state.playing, previewMarkMs: null });
    return;
  }
  if (state.playing) {
    step.pause();
    step.pauseSideMedia = true;
    step.set({ playing: false });
    return;
  }
  const t = video.currentTime;
  if (t < 0 || atEnd) return restart(step, video);
  if (t >= edit.duration - END_TOLERANCE) {
    // Stopped at the video's end with sections still to come: on to them.
    const last = lastVideoEndedBy(edit.timeline, edit.duration);
    if (last >= 0 && step.goOnAfter(last, t)) return;
    return restart(step, video);
  }
  step.set({ prevFrameTime: t, time: t, playing: true });
  step.play();
}

function endSectionPreview(step: Step, video: VideoReading, resume: boolean): void {
  const preview = step.state.preview;
  if (!preview) return;
  const section = between(step.edit, preview.id);
  const t = section ? sectionResumeTime(section, resumeLimit(section, video.duration)) : step.state.time;
  step.toVideo(t, resume);
}

function stop(step: Step, video: VideoReading): void {
  step.pause();
  step.pauseSideMedia = true;
  endSectionPreview(step, video, false);
  step.set({ playing: false });
}

/** One operation's plan. */
export function planOperation(state: PlaybackState, edit: EditView, video: VideoReading, op: PlaybackOp): PlaybackPlan {
  const step = new Step(state, edit);
  const frame = 1 / Math.max(1, edit.fps);
  switch (op.kind) {
    case "togglePlay":
      togglePlay(step, video);
      break;
    case "seekSource":
      seekSource(step, video, op.t);
      break;
    case "seekOutput":
      seekOutput(step, video, op.T, state.playing);
      break;
    case "stepFrames": {
      if (state.playing) {
        step.pause();
        step.pauseSideMedia = true;
        step.set({ playing: false });
      }
      const target = stepFrame(shownOutputTime(state, edit.timeline), op.n, edit.fps, edit.timeline.outDuration);
      seekOutput(step, video, target, false);
      break;
    }
    case "goToStart":
      seekOutput(step, video, 0, state.playing);
      break;
    case "goToEnd":
      seekOutput(step, video, Math.max(0, edit.timeline.outDuration - frame), state.playing);
      break;
    case "stop":
      stop(step, video);
      break;
    case "startSectionPreview": {
      const section = between(edit, op.id);
      if (section) step.startPreview(section, Math.max(0, Number.isFinite(op.local) ? op.local : 0), op.playing);
      break;
    }
    case "endSectionPreview":
      endSectionPreview(step, video, op.resume);
      break;
  }
  return step.plan();
}
