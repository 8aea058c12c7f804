// What the timeline draws, all in output seconds. The studio builds these from the project.

export type TimelineRowKind = "insert" | "text" | "zoom" | "pop" | "fx" | "blur" | "cam" | "wcam";

export interface TimelineBlock {
  id: string;
  kind: TimelineRowKind;
  start: number;
  end: number;
  label: string;
}

export interface TimelineRow {
  kind: TimelineRowKind;
  key?: string;
  label: string;
  blocks: TimelineBlock[];
}

export interface TimelineClip {
  id: string;
  start: number;
  end: number;
  speed: number;
}

/** A section between clips: `skip` when it replaces the recording underneath. */
export interface TimelineHold {
  id: string;
  start: number;
  end: number;
  skip: boolean;
}

export interface TimelineClick {
  t: number;
}

export interface TimelineLane {
  key: string;
  label: string;
  color: string;
  start: number;
  end: number;
  enabled: boolean;
  peaks: readonly number[];
}

/** A block's new times; either or both. */
export interface BlockChange {
  start?: number;
  end?: number;
}
