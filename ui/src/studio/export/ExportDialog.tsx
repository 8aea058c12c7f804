// The export modal: resolution, frame rate, quality and sharpening, then the run's progress and
// its result. A view over the studio's export state; the studio runs the export.
import { useState } from "react";
import { QUALITY_KEYS, type ExportQuality, type NativeSize } from "../../export";
import { SegmentedControl, SelectBox } from "../../kit";
import { revealFailureText } from "../../base/revealFailure";
import {
  fpsHints,
  loadExportPrefs,
  parseResolution,
  qualityHint,
  qualityLabel,
  resolutionHint,
  resolutionOptions,
  sharpenAmounts,
  sharpenHints,
  storeExportPrefs,
  type ExportFps,
  type ExportPrefs,
  type ResolutionChoice,
  type SharpenKey,
} from "./prefs";
import "./export.css";

export interface ExportChoice {
  height: ResolutionChoice;
  fps: ExportFps;
  quality: ExportQuality;
  /** The amount handed to the export (0 to 1). */
  sharpen: number;
}

export interface ExportDialogProps {
  /** The picture height. */
  sourceHeight: number;
  native: NativeSize;
  running: boolean;
  /** 0 to 1. */
  progress: number;
  stage: string;
  error: string | null;
  donePath: string | null;
  doneNote: string | null;
  /** One line while running: why this export takes the slower path. */
  pathNote?: string | null;
  onStart(choice: ExportChoice): void;
  onCancel(): void;
  onClose(): void;
  /** A reveal that fails rejects with the program's error, which the dialog shows. */
  onReveal(path: string): Promise<unknown> | void;
  /** Where the choices are remembered (the page's local storage). */
  storage?: Pick<Storage, "getItem" | "setItem"> | null;
}

const SHARPEN_LABELS: Record<SharpenKey, string> = { off: "Off", subtle: "Subtle", crisp: "Crisp" };

export function ExportDialog(props: ExportDialogProps) {
  const { sourceHeight, native, running, progress, stage, error, donePath, doneNote } = props;
  const [resolution, setResolution] = useState<ResolutionChoice>("native");
  // The failure of the last Show in folder, for the file it was about.
  const [revealFailure, setRevealFailure] = useState<{ path: string; error: string } | null>(null);
  const [prefs, setPrefs] = useState<ExportPrefs>(() => loadExportPrefs(props.storage));
  const patch = (change: Partial<ExportPrefs>) => setPrefs((p) => ({ ...p, ...change }));

  const start = () => {
    storeExportPrefs(prefs, props.storage);
    props.onStart({ height: resolution, fps: prefs.fps, quality: prefs.quality, sharpen: sharpenAmounts[prefs.sharpen] });
  };

  let body;
  if (running) {
    body = (
      <>
        <div className="progress-bar">
          <div style={{ width: `${Math.round(progress * 100)}%` }} />
        </div>
        <div className="exp-stage">{stage}</div>
        {props.pathNote ? <div className="exp-path-note">{props.pathNote}</div> : null}
        <button type="button" className="btn btn-ghost" onClick={props.onCancel}>
          Cancel
        </button>
      </>
    );
  } else if (donePath !== null) {
    body = (
      <>
        <div className="exp-done">✓ Export complete</div>
        <div className="exp-path">{donePath}</div>
        {doneNote ? <div className="exp-note">{doneNote}</div> : null}
        {revealFailure?.path === donePath ? (
          <div className="exp-error" role="alert">
            {revealFailureText(donePath.replace(/[\\/][^\\/]*$/, ""), revealFailure.error)}
          </div>
        ) : null}
        <div className="exp-buttons">
          <button
            type="button"
            className="btn btn-primary"
            onClick={() => {
              setRevealFailure(null);
              void Promise.resolve(props.onReveal(donePath)).catch((e: unknown) =>
                setRevealFailure({ path: donePath, error: String(e) }),
              );
            }}
          >
            Show in folder
          </button>
          <button type="button" className="btn btn-ghost" onClick={props.onClose}>
            Close
          </button>
        </div>
      </>
    );
  } else {
    const fpsOptions = ([30, 60] as const).map((fps) => ({ key: String(fps), label: `${fps} fps` }));
    body = (
      <>
        <div className="exp-field">
          <span className="label">Resolution</span>
          <SelectBox value={String(resolution)} onChange={(e) => setResolution(parseResolution(e.target.value))}>
            {resolutionOptions(sourceHeight, native).map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </SelectBox>
          <div className="exp-hint">{resolutionHint(resolution, sourceHeight, native)}</div>
        </div>
        <div className="exp-field">
          <span className="label">Frame rate</span>
          <SegmentedControl
            value={String(prefs.fps)}
            options={fpsOptions}
            onChange={(key) => patch({ fps: Number(key) as ExportFps })}
          />
          <div className="exp-hint">{fpsHints[prefs.fps]}</div>
        </div>
        <div className="exp-field">
          <span className="label">Quality</span>
          <SegmentedControl
            value={prefs.quality}
            options={QUALITY_KEYS.map((key) => ({ key, label: qualityLabel(key) }))}
            onChange={(quality) => patch({ quality })}
          />
          <div className="exp-hint">{qualityHint(prefs.quality, resolution, prefs.fps, sourceHeight, native)}</div>
        </div>
        <div className="exp-field">
          <span className="label">Sharpen</span>
          <SegmentedControl
            value={prefs.sharpen}
            options={(Object.keys(SHARPEN_LABELS) as SharpenKey[]).map((key) => ({ key, label: SHARPEN_LABELS[key] }))}
            onChange={(sharpen) => patch({ sharpen })}
          />
          <div className="exp-hint">{sharpenHints[prefs.sharpen]}</div>
        </div>
        {error ? <div className="exp-error">{error}</div> : null}
        <div className="exp-buttons">
          <button type="button" className="btn btn-primary" onClick={start}>
            Export MP4
          </button>
          <button type="button" className="btn btn-ghost" onClick={props.onClose}>
            Cancel
          </button>
        </div>
      </>
    );
  }

  // Clicking outside does not close it: a stray click must not lose a running export. While it
  // runs the backdrop is a plain scrim: a blurred one re-composes the whole window on every step
  // of the bar, which in the program's software GL costs more than a core.
  return (
    <div className={running ? "overlay exp-overlay-running" : "overlay"}>
      <div className="modal exp-modal" role="dialog" aria-label="Export video">
        <h2>Export video</h2>
        {body}
      </div>
    </div>
  );
}
