// What an operation hands back: the next state and the playback steps it asks of the editor.
import type { IdSource } from "../../model/ids";
import type { PlaybackOps } from "../preview/types";
import type { EditorState } from "./state";

/**
 * A playback step. `nextTurn` ones run on the next turn of the event loop, once the state that
 * holds the new element has been rendered (a section preview needs the section in the timeline).
 */
export type OpAction =
  | { kind: "stop" }
  | { kind: "seek"; t: number; nextTurn?: true }
  | { kind: "startSectionPreview"; id: string; local: number; playing: boolean; nextTurn?: true }
  | { kind: "endSectionPreview"; resume: boolean }
  | { kind: "stepFrames"; n: number };

export interface OpResult {
  state: EditorState;
  actions: OpAction[];
}

/** Where new ids come from: elements ("z…") and clips ("c…"). */
export interface OpsEnv {
  newId: IdSource;
  newClipId: IdSource;
}

export const unchanged = (state: EditorState): OpResult => ({ state, actions: [] });

/** Runs the steps an operation asked for; `later` defers a callback to the next turn. */
export function runActions(actions: readonly OpAction[], playback: PlaybackOps, later: (run: () => void) => void): void {
  for (const action of actions) {
    const run = () => runAction(action, playback);
    if ("nextTurn" in action && action.nextTurn) later(run);
    else run();
  }
}

function runAction(action: OpAction, playback: PlaybackOps): void {
  switch (action.kind) {
    case "stop":
      return playback.stop();
    case "seek":
      return playback.seekSource(action.t);
    case "startSectionPreview":
      return playback.startSectionPreview(action.id, action.local, action.playing);
    case "endSectionPreview":
      return playback.endSectionPreview(action.resume);
    case "stepFrames":
      return playback.stepFrames(action.n);
  }
}
