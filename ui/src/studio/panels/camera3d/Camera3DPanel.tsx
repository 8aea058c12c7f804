import { LabelRow, formatDegrees, formatFactor, formatPercent, formatSeconds } from "../../../kit";
import {
  camera3DPresetKeys,
  presetPoses,
  type Camera3DBlock,
  type Camera3DPresetKey,
  type Pose3D,
} from "../../../model/elements/camera3d";
import { FieldRows, options, type FieldRow } from "../fieldRows";
import "./camera3d.css";

export const camera3DPresetLabels: Record<Camera3DPresetKey, { label: string; hint: string }> = {
  "tilt-in": { label: "Tilt in", hint: "Leans back, then settles flat." },
  "swing-left": { label: "Swing ←", hint: "Turns from the right toward the viewer." },
  "swing-right": { label: "Swing →", hint: "Turns from the left toward the viewer." },
  "flip-up": { label: "Flip up", hint: "Rises from below and lands flat." },
  orbit: { label: "Orbit", hint: "Slow arc around the card." },
  "dolly-push": { label: "Push in", hint: "Camera travels toward the card." },
  "dolly-pull": { label: "Pull out", hint: "Camera backs away." },
  "hero-rise": { label: "Hero", hint: "Rises, tilts and scales like a product shot." },
  drift: { label: "Drift", hint: "Barely-there float; great under narration." },
  isometric: { label: "Isometric", hint: "Holds a classic angled showcase pose." },
  spin: { label: "Spin", hint: "A quick roll that lands flat." },
  custom: { label: "Custom", hint: "Hand-set start and end poses." },
};

export type PoseEdit = "from" | "to" | null;

const degrees = (label: string, field: keyof Pose3D, limit: number): FieldRow<Pose3D> => ({
  kind: "slider",
  label,
  field,
  min: -limit,
  max: limit,
  step: 1,
  fmt: formatDegrees,
});

export const poseRows: readonly FieldRow<Pose3D>[] = [
  degrees("Tilt", "rx", 60),
  degrees("Turn", "ry", 60),
  degrees("Roll", "rz", 45),
  { kind: "slider", label: "Scale", field: "scale", min: 0.5, max: 1.6, step: 0.01, fmt: formatPercent },
  { kind: "slider", label: "Slide X", field: "x", min: -0.5, max: 0.5, step: 0.01, fmt: formatPercent },
  { kind: "slider", label: "Slide Y", field: "y", min: -0.5, max: 0.5, step: 0.01, fmt: formatPercent },
];

const poseEditRows: readonly FieldRow<{ pose: string }>[] = [
  { kind: "choice", field: "pose", options: options(["off", "Off"], ["from", "Start pose"], ["to", "End pose"]) },
];

const share = (label: string, field: Extract<keyof Camera3DBlock, string>, hint?: string): FieldRow<Camera3DBlock> => ({
  kind: "slider",
  label,
  hint,
  field,
  min: 0,
  max: 1,
  step: 0.05,
  fmt: formatPercent,
});

const seconds = (label: string, field: "inDur" | "outDur"): FieldRow<Camera3DBlock> => ({
  kind: "slider",
  label,
  field,
  min: 0.1,
  max: 2,
  step: 0.05,
  fmt: formatSeconds,
});

export const feelRows: readonly FieldRow<Camera3DBlock>[] = [
  {
    kind: "select",
    label: "Feel",
    field: "ease",
    options: options(
      ["cinematic", "Cinematic"],
      ["smooth", "Smooth"],
      ["snappy", "Snappy"],
      ["spring", "Spring"],
      ["linear", "Linear"],
    ),
  },
  share("Float", "float", "Continuous gentle sway so the plane never freezes."),
  {
    kind: "slider",
    label: "Float speed",
    field: "floatSpeed",
    min: 0.3,
    max: 3,
    step: 0.1,
    fmt: formatFactor,
    when: (b) => b.float > 0.01,
  },
  seconds("Ease in", "inDur"),
  seconds("Ease out", "outDur"),
];

export const lookRows: readonly FieldRow<Camera3DBlock>[] = [
  share("Shadow", "shadow"),
  share("Lighting", "lighting", "Darkens the far side of the plane for depth."),
  share("Reflection", "reflection"),
  share("Soft edges", "edgeBlur"),
  {
    kind: "toggle",
    label: "Full frame",
    hint: "Drop the padding and background: the plane is the whole frame.",
    field: "fullFrame",
  },
];

export interface Camera3DPanelProps {
  cams: readonly Camera3DBlock[];
  /** Id of the selected move. */
  selected: string | null;
  /** Which end of the selected move is posed by hand on the preview. */
  poseEdit: PoseEdit;
  onPoseEdit: (pose: PoseEdit) => void;
  onAdd: (preset: Camera3DPresetKey) => void;
  onPatch: (id: string, patch: Partial<Camera3DBlock>) => void;
  onRemove: (id: string) => void;
  /** Plays the move from just before it. */
  onPreview: (id: string) => void;
}

export function Camera3DPanel({ cams, selected, poseEdit, onPoseEdit, onAdd, onPatch, onRemove, onPreview }: Camera3DPanelProps) {
  const cam = cams.find((c) => c.id === selected) ?? null;
  const pickPreset = (key: Camera3DPresetKey) => {
    if (!cam) onAdd(key);
    else if (key === "custom") onPatch(cam.id, { preset: "custom" });
    else onPatch(cam.id, { preset: key, ...presetPoses(key) });
  };
  // Any pose change makes the move the user's own.
  const patchPose = (end: "from" | "to", patch: Partial<Pose3D>) =>
    cam && onPatch(cam.id, { [end]: { ...cam[end], ...patch }, preset: "custom" });

  return (
    <div className="insp-panel camera3d-panel">
      <LabelRow hint="The screen becomes a floating plane that travels between two poses over the block, with a gentle float on top.">
        3D camera
      </LabelRow>
      <div className="preset-grid three">
        {camera3DPresetKeys.map((key) => {
          const { label, hint } = camera3DPresetLabels[key];
          return (
            <button
              key={key}
              type="button"
              className={cam?.preset === key ? "insp-tile tip active" : "insp-tile tip"}
              data-tip={hint}
              onClick={() => pickPreset(key)}
            >
              <span className={`cg cg-${key}`} />
              {label}
            </button>
          );
        })}
      </div>
      {cams.length === 0 ? (
        <button type="button" className="btn btn-ghost small" onClick={() => onAdd("tilt-in")}>
          Add 3D move
        </button>
      ) : null}
      {cam ? (
        <>
          <button type="button" className="btn btn-ghost small" onClick={() => onPreview(cam.id)}>
            Play move
          </button>
          <LabelRow hint="Choose which end of the move to pose, then drag on the preview: drag rotates, Shift-drag slides, wheel scales.">
            Pose by hand
          </LabelRow>
          <FieldRows
            rows={poseEditRows}
            value={{ pose: poseEdit ?? "off" }}
            onPatch={({ pose }) => onPoseEdit(pose === "from" || pose === "to" ? pose : null)}
          />
          {poseEdit ? (
            <>
              <FieldRows rows={poseRows} value={cam[poseEdit]} onPatch={(p) => patchPose(poseEdit, p)} />
              <button
                type="button"
                className="link-btn"
                onClick={() =>
                  poseEdit === "to"
                    ? onPatch(cam.id, { from: { ...cam.to }, preset: "custom" })
                    : onPatch(cam.id, { to: { ...cam.from }, preset: "custom" })
                }
              >
                {poseEdit === "to" ? "Copy to start" : "Copy to end"}
              </button>
            </>
          ) : null}
          <FieldRows rows={feelRows} value={cam} onPatch={(p) => onPatch(cam.id, p)} />
          <LabelRow>Look</LabelRow>
          <FieldRows rows={lookRows} value={cam} onPatch={(p) => onPatch(cam.id, p)} />
          <button type="button" className="btn btn-danger small" onClick={() => onRemove(cam.id)}>
            Remove 3D move
          </button>
        </>
      ) : null}
    </div>
  );
}
