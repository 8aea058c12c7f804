// "Canvas & background": the output shape and crop, style presets, the background and the frame.
import {
  ColorPicker,
  InspectorRow,
  LabelRow,
  SegmentedControl,
  SelectBox,
  SliderRow,
  formatFactor2,
  formatPercent,
} from "../../kit";
import type { ProjectStyle } from "../../model/style";
import {
  backgroundKind,
  backgroundPayload,
  gradientCatalogue,
  gradientSwatchCss,
  isClipBackground,
  solidCatalogue,
} from "../../render/drawers/background";
import { frameLooks, isLookActive } from "../../render/drawers/frame";
import { aspectPresets } from "../editor/aspect";
import type { EditorSession } from "../editor/session";
import type { EditorState } from "../editor/state";
import {
  exportStylePreset,
  importBackgroundClip,
  importBackgroundPicture,
  importStylePreset,
  patchStyle,
  removeCrop,
  startCrop,
} from "../ops";
import { FieldRows, options } from "../panels/fieldRows";
import { CustomRatio } from "./CustomRatio";
import type { InspectorOps } from "./editorOps";
import { frameRows } from "./frameRows";

export type BackgroundMode = "gradient" | "solid" | "image" | "video";

/** The mode a background value belongs to. */
export function backgroundMode(background: string): BackgroundMode {
  const kind = backgroundKind(background);
  return kind === "clip" ? "video" : kind;
}

const modeOptions = options(
  ["gradient", "Gradient"],
  ["solid", "Solid"],
  ["image", "Image"],
  ["video", "Video", "The recording itself behind the card: zoomed in, blurred and dimmed."],
) as { key: BackgroundMode; label: string; hint?: string }[];

const sourceOptions = options(
  ["video", "This recording", "The recording itself, zoomed and blurred."],
  ["clip", "Your clip", "An imported video that loops behind the card."],
);

const lastPart = (path: string) => path.split(/[\\/]/).pop() ?? path;

export interface CanvasTabProps {
  session: EditorSession;
  state: EditorState;
  ops: InspectorOps;
  /** The Background control's mode, a view state kept by the inspector. */
  mode: BackgroundMode;
  onMode: (mode: BackgroundMode) => void;
}

export function CanvasTab({ session, state, ops, mode, onMode }: CanvasTabProps) {
  const style = state.style;
  const patch = (p: Partial<ProjectStyle>) => ops.run(patchStyle, p);
  const chooseMode = (next: BackgroundMode) => {
    onMode(next);
    if (next !== "video") return;
    // The recording behind the card needs softening to read as a backdrop; a clip keeps its own.
    ops.run((s) =>
      isClipBackground(s.style.background)
        ? s
        : patchStyle(s, {
            background: "video",
            bgBlur: s.style.bgBlur > 0.01 ? s.style.bgBlur : 0.5,
            bgDim: s.style.bgDim > 0.01 ? s.style.bgDim : 0.3,
          }),
    );
  };

  return (
    <>
      <div className="insp-section">
        <LabelRow hint="Output shape. Auto follows the recording.">Canvas</LabelRow>
        <SelectBox value={state.aspectKey} onChange={(e) => session.update((s) => ({ ...s, aspectKey: e.target.value }))}>
          {aspectPresets.map((p) => (
            <option key={p.key} value={p.key}>
              {p.label}
            </option>
          ))}
        </SelectBox>
        {state.aspectKey === "custom" ? (
          <CustomRatio value={state.customAR} onChange={(customAR) => session.update((s) => ({ ...s, customAR }))} />
        ) : null}
        <div className="insp-buttons">
          <button type="button" className="btn btn-ghost small" disabled={state.cropMode} onClick={() => ops.run(startCrop)}>
            {state.crop ? "Crop ✓" : "Crop"}
          </button>
          {state.crop && !state.cropMode ? (
            <button type="button" className="btn btn-ghost small" onClick={() => ops.run(removeCrop)}>
              Reset
            </button>
          ) : null}
        </div>
        <div className="insp-line">
          <LabelRow hint="Save this look (colours, cursor, camera, canvas) as a file, or load one.">Style preset</LabelRow>
          <div className="insp-buttons">
            <button type="button" className="btn btn-ghost small" onClick={() => void importStylePreset(ops.presets)}>
              Import
            </button>
            <button
              type="button"
              className="btn btn-ghost small"
              onClick={() => void exportStylePreset(session.state.get(), ops.presets)}
            >
              Export
            </button>
          </div>
        </div>
      </div>

      <div className="insp-section">
        <LabelRow>Background</LabelRow>
        <SegmentedControl small value={mode} options={modeOptions} onChange={chooseMode} />
        <BackgroundChoices mode={mode} style={style} ops={ops} patch={patch} />
      </div>

      <div className="insp-section">
        <LabelRow hint="One-click looks: window chrome, edges, corners and shadow together. Fine-tune below.">
          Frame style
        </LabelRow>
        <div className="insp-tiles frame-tiles">
          {frameLooks.map((look) => (
            <button
              key={look.key}
              type="button"
              className={isLookActive(look, style) ? "insp-tile tip active" : "insp-tile tip"}
              data-tip={look.hint}
              aria-pressed={isLookActive(look, style)}
              onClick={() => patch({ ...look.patch })}
            >
              <span className={`ig fg-${look.key}`} />
              {look.label}
            </button>
          ))}
        </div>
        <FieldRows rows={frameRows(style.frame)} value={style} onPatch={patch} />
      </div>
    </>
  );
}

interface ChoicesProps {
  mode: BackgroundMode;
  style: ProjectStyle;
  ops: InspectorOps;
  patch: (p: Partial<ProjectStyle>) => void;
}

function BackgroundChoices({ mode, style, ops, patch }: ChoicesProps) {
  const bg = style.background;
  const kind = backgroundKind(bg);
  const blur = (
    <SliderRow
      label="Blur"
      min={0}
      max={1}
      step={0.05}
      value={style.bgBlur}
      fmt={formatPercent}
      onChange={(bgBlur) => patch({ bgBlur })}
    />
  );
  const dim = (
    <SliderRow
      label="Dim"
      min={0}
      max={0.85}
      step={0.05}
      value={style.bgDim}
      fmt={formatPercent}
      onChange={(bgDim) => patch({ bgDim })}
    />
  );
  switch (mode) {
    case "gradient":
      return (
        <div className="swatches">
          {gradientCatalogue.map((row) => (
            <button
              key={row.key}
              type="button"
              className={bg === row.key ? "swatch active" : "swatch"}
              style={{ background: gradientSwatchCss(row) }}
              title={row.label}
              aria-label={row.label}
              aria-pressed={bg === row.key}
              onClick={() => patch({ background: row.key })}
            />
          ))}
        </div>
      );
    case "solid":
      return (
        <>
          <div className="swatches">
            {solidCatalogue.map((row) => (
              <button
                key={row.key}
                type="button"
                className={bg === row.key ? "swatch active" : "swatch"}
                style={{ background: row.key }}
                title={row.label}
                aria-label={row.label}
                aria-pressed={bg === row.key}
                onClick={() => patch({ background: row.key })}
              />
            ))}
          </div>
          <InspectorRow label="Custom">
            <ColorPicker wide value={bg.startsWith("#") ? bg : "#1c1c1e"} onChange={(background) => patch({ background })} />
          </InspectorRow>
        </>
      );
    case "image":
      return (
        <>
          <button type="button" className="btn btn-ghost small" onClick={() => void importBackgroundPicture(ops.imports)}>
            {kind === "image" ? "Change image…" : "Choose image…"}
          </button>
          {kind === "image" ? (
            <>
              <span className="insp-file" title={backgroundPayload(bg)}>
                {lastPart(backgroundPayload(bg))}
              </span>
              {blur}
              {dim}
            </>
          ) : null}
        </>
      );
    case "video":
      return (
        <>
          <SegmentedControl
            small
            value={kind === "clip" ? "clip" : "video"}
            options={sourceOptions}
            onChange={(k) => (k === "clip" ? void importBackgroundClip(ops.imports) : patch({ background: "video" }))}
          />
          {kind === "clip" ? (
            <div className="insp-line">
              <button type="button" className="btn btn-ghost small" onClick={() => void importBackgroundClip(ops.imports)}>
                Change clip…
              </button>
              <span className="insp-file" title={backgroundPayload(bg)}>
                {backgroundPayload(bg)}
              </span>
            </div>
          ) : null}
          {kind === "clip" || kind === "video" ? (
            <>
              <SliderRow
                label="Zoom"
                hint="How far in the wallpaper is pushed."
                min={1}
                max={2}
                step={0.05}
                value={style.bgZoom}
                fmt={formatFactor2}
                onChange={(bgZoom) => patch({ bgZoom })}
              />
              {blur}
              {dim}
            </>
          ) : null}
        </>
      );
  }
}
