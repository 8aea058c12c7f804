// The transport row: the playback buttons, the time and timecode, the tools and the hint. It alone
// follows the playhead, so the rest of the editor does not re-render on every frame.
import type { ReactNode } from "react";
import { IconDelete, IconPause, IconPlay } from "../../kit/icons";
import type { DeleteButton } from "../ops";
import { formatClockTenths, formatTimecode } from "../preview";
import type { PlaybackOps } from "../preview/types";
import type { Derived } from "./derive";
import { shownOutputTime } from "./derived";
import type { Clock, Store } from "./session";
import { useStore } from "./useStore";

// Bar-and-triangle marks for start, end and the frame steps, drawn like the kit's line icons.
function Mark({ d }: { d: string }) {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" fill="currentColor" aria-hidden="true">
      <path d={d} />
    </svg>
  );
}
const TO_START = "M6 5h2.5v14H6zM19 5.5v13L9.5 12z";
const TO_END = "M15.5 5H18v14h-2.5zM5 5.5v13L14.5 12z";
const BACK_ONE = "M16 6.5v11L8 12z";
const ON_ONE = "M8 6.5v11L16 12z";

const HINT = "Right-click a clip for speed · Ctrl + wheel zooms · Alt drags without snapping";

function Btn({
  tip,
  label,
  onClick,
  disabled,
  children,
  className = "icon-btn",
}: {
  tip: string;
  label: string;
  onClick: () => void;
  disabled: boolean;
  children: ReactNode;
  className?: string;
}) {
  return (
    <button type="button" className={`${className} tip`} data-tip={tip} aria-label={label} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}

export function Transport({
  clock,
  derived,
  playback,
  onCut,
  del,
  onDelete,
  tools,
}: {
  clock: Store<Clock>;
  derived: Derived;
  playback: PlaybackOps | null;
  onCut: () => void;
  /** What the delete button would remove. */
  del: DeleteButton;
  onDelete: () => void;
  tools?: ReactNode;
}) {
  const { time, playing, sectionPreview } = useStore(clock);
  const { timeline, fps } = derived;
  const shown = shownOutputTime(timeline, time, sectionPreview);
  const off = playback === null;
  return (
    <div className="transport">
      <Btn tip="Go to start (Home)" label="Go to start" disabled={off} onClick={() => playback?.goToStart()}>
        <Mark d={TO_START} />
      </Btn>
      <Btn tip="Previous frame (←, Shift ×10)" label="Previous frame" disabled={off} onClick={() => playback?.stepFrames(-1)}>
        <Mark d={BACK_ONE} />
      </Btn>
      <Btn
        tip={playing ? "Pause" : "Play"}
        label={playing ? "Pause" : "Play"}
        className="play-btn"
        disabled={off}
        onClick={() => playback?.togglePlay()}
      >
        {playing ? <IconPause /> : <IconPlay />}
      </Btn>
      <Btn tip="Next frame (→, Shift ×10)" label="Next frame" disabled={off} onClick={() => playback?.stepFrames(1)}>
        <Mark d={ON_ONE} />
      </Btn>
      <Btn tip="Go to end (End)" label="Go to end" disabled={off} onClick={() => playback?.goToEnd()}>
        <Mark d={TO_END} />
      </Btn>
      <span className="tr-time">
        {formatClockTenths(shown)} / {formatClockTenths(timeline.outDuration)}
      </span>
      <span className="tr-timecode tip" data-tip={`Timecode at ${fps} fps — minutes:seconds:frames`}>
        {`${formatTimecode(shown, fps)} ${fps} fps`}
      </span>
      <span className="tr-tools">
        <button type="button" className="btn small" onClick={onCut}>
          Cut at playhead
        </button>
        <Btn tip={del.tip} label="Delete" disabled={del.disabled} onClick={onDelete}>
          <IconDelete />
        </Btn>
        {tools}
      </span>
      <span className="tr-hint">{HINT}</span>
    </div>
  );
}
