import { DRAG_REGION_ATTRIBUTE } from "../framework/drag";
import { IconPause, IconPlay, IconRestart, formatClock } from "../kit";
import type { LauncherActions, LauncherState } from "./useLauncher";

// The recording face: the whole window is the pill, and dragging it anywhere moves it.
export function PillBar({ state, actions }: { state: LauncherState; actions: LauncherActions }) {
  const drag = { [DRAG_REGION_ATTRIBUTE]: "deep" };
  const pauseTip = state.paused ? "Resume" : "Pause";
  return (
    <div className="pill-bar" {...drag}>
      <span className={state.paused ? "pill-dot paused" : "pill-dot"} />
      <span className="pill-time">{formatClock(state.elapsed)}</span>
      {state.paused ? <span className="pill-badge">Paused</span> : null}
      {state.webcam ? <video className="pill-cam" ref={actions.attachPreview} muted playsInline /> : null}
      <span className="pill-buttons">
        <button
          type="button"
          className="pill-btn tip"
          data-tip={pauseTip}
          aria-label={pauseTip}
          disabled={state.busy}
          onClick={() => void actions.togglePause()}
        >
          {state.paused ? <IconPlay size={18} /> : <IconPause size={18} />}
        </button>
        <button
          type="button"
          className="pill-btn tip"
          data-tip="Start over"
          aria-label="Start over"
          disabled={state.busy}
          onClick={() => void actions.startOver()}
        >
          <IconRestart size={18} />
        </button>
        <button
          type="button"
          className="pill-stop"
          title="Stop & edit"
          disabled={state.busy}
          onClick={() => void actions.stopAndEdit()}
        >
          <span className="pill-square" />
          Stop
        </button>
      </span>
    </div>
  );
}
