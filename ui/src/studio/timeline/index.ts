export { Timeline, type TimelineProps } from "./Timeline";
export { WaveformLane } from "./WaveformLane";
export { packLanes, rulerStep, rulerLabel, rulerTicks } from "./geometry";
export { formatClockTenths, formatSpeed } from "./format";
export {
  retimeBlock,
  timelineClicks,
  timelineClips,
  timelineHolds,
  timelineLanes,
  timelineRows,
  laneColorTokens,
  type ElementLists,
  type LaneColors,
  type RetimeContext,
} from "./content";
export type * from "./types";
export { useStudioTimeline, laneColors, type StudioTimelineInput } from "./useStudioTimeline";
