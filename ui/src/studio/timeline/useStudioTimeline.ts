// The timeline's inputs built from the editor's state, each list rebuilt only when what it shows
// changed, so a playhead update re-renders none of the rows.
import { useMemo } from "react";
import type { AudioLayer } from "../../media/audio/layer";
import { resolveTokens } from "../../media/tokens";
import type { EditTimeline } from "../../model/editList";
import type { Clip } from "../../model/elements/clip";
import type { PointerClick } from "../../render/types";
import {
  laneColorTokens,
  timelineClicks,
  timelineClips,
  timelineHolds,
  timelineLanes,
  timelineRows,
  type ElementLists,
  type LaneColors,
} from "./content";

export interface StudioTimelineInput extends ElementLists {
  clips: readonly Clip[];
  clicks: readonly PointerClick[];
  layers: readonly AudioLayer[];
  edit: EditTimeline;
  /** The video's duration in seconds. */
  duration: number;
}

/** The lane colours of the current theme. */
export function laneColors(): LaneColors {
  const tokens = resolveTokens(laneColorTokens);
  return { mic: tokens["--tl-mic"], system: tokens["--tl-sys"] };
}

export function useStudioTimeline(input: StudioTimelineInput) {
  const { zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts, clips, clicks, layers, edit, duration } = input;
  const rows = useMemo(
    () => timelineRows({ zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts }, edit),
    [zooms, blurs, cams, webcamSegs, pops, fx, texts, inserts, edit],
  );
  const timelineClipList = useMemo(() => timelineClips(clips, edit), [clips, edit]);
  const holds = useMemo(() => timelineHolds(inserts, edit), [inserts, edit]);
  const clickList = useMemo(() => timelineClicks(clicks, edit), [clicks, edit]);
  const lanes = useMemo(() => timelineLanes(layers, edit, duration, laneColors()), [layers, edit, duration]);
  return { duration: edit.outDuration, rows, clips: timelineClipList, holds, clicks: clickList, lanes };
}
