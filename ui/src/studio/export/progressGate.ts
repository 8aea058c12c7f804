// How often the dialog redraws a running export's progress. In the program each redraw composes
// the whole studio window on software GL, so the bar and the time left move a few times a second
// rather than on every report; a new stage shows at once.

/** The least time between two progress redraws of the same stage. */
export const PROGRESS_SHOWN_EVERY_MS = 500;

/** The named stage of a stage text ("Rendering" of "Rendering · 0:35 left"). */
const stageName = (stage: string) => stage.split(" · ")[0];

/** A gate that answers, for each report at `nowMs`, whether the dialog shows it. */
export function progressGate(everyMs = PROGRESS_SHOWN_EVERY_MS): (stage: string, nowMs: number) => boolean {
  let shown: { name: string; atMs: number } | null = null;
  return (stage, nowMs) => {
    const name = stageName(stage);
    if (shown && shown.name === name && nowMs - shown.atMs < everyMs) return false;
    shown = { name, atMs: nowMs };
    return true;
  };
}
