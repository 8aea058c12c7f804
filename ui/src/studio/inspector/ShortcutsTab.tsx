// The Shortcuts tab: the keystroke overlay's settings, offered whether or not the take has keys.
import type { CSSProperties, ReactNode } from "react";
import { LabelRow, formatPercent, formatSeconds } from "../../kit";
import type { KeystrokeStyle } from "../../model/style";
import { keyTheme } from "../../render/drawers/keystrokes";
import type { EditorState } from "../editor/state";
import { patchStyle } from "../ops";
import { FieldRows, options, type FieldRow } from "../panels/fieldRows";
import type { InspectorOps } from "./editorOps";

/** Tenths of a per cent, as round(v × 1000) / 10. */
export const formatSizeTenths = (v: number) => String(Math.round(v * 1000) / 10);

const on = (k: KeystrokeStyle) => Boolean(k.enabled);

const positions = ["tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br"] as const;
const positionNames: Record<(typeof positions)[number], string> = {
  tl: "Top left",
  tc: "Top centre",
  tr: "Top right",
  ml: "Middle left",
  mc: "Centre",
  mr: "Middle right",
  bl: "Bottom left",
  bc: "Bottom centre",
  br: "Bottom right",
};

const textStyles = [
  ["caps", "Keycaps"],
  ["bar", "Caption bar"],
  ["typewriter", "Typewriter"],
] as const;

const themes = [
  ["dark", "Dark"],
  ["light", "Light"],
  ["outline", "Outline"],
] as const;

function capStyle(theme: unknown): CSSProperties {
  const t = keyTheme(theme);
  return { background: t.cap, color: t.text, boxShadow: `inset 0 0 0 1px ${t.stroke}` };
}

function Caps({ keys, theme }: { keys: readonly string[]; theme: unknown }) {
  return (
    <span className="kp-caps">
      {keys.map((k) => (
        <span key={k} className="kp-cap" style={capStyle(theme)}>
          {k}
        </span>
      ))}
    </span>
  );
}

function Choice({
  active,
  label,
  children,
  onClick,
}: {
  active: boolean;
  label: string;
  children: ReactNode;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={active ? "kp-choice active" : "kp-choice"}
      aria-label={label}
      aria-pressed={active}
      onClick={onClick}
    >
      <span className="kp-preview">{children}</span>
      <span className="kp-label">{label}</span>
    </button>
  );
}

const keystrokeRows: readonly FieldRow<KeystrokeStyle>[] = [
  { kind: "toggle", label: "Show shortcuts", field: "enabled" },
  {
    kind: "choice",
    field: "mode",
    small: true,
    when: on,
    options: options(
      ["control", "Shortcuts", "Only control keys and combos — plain typing stays hidden"],
      ["all", "Every key", "Every press, one cap at a time"],
      ["text", "Typing", "Shortcuts plus what you type, grouped into runs"],
    ),
  },
  {
    kind: "custom",
    key: "textStyle",
    when: (k) => on(k) && k.mode !== "control",
    render: (k, patch) => (
      <div className="kp-choices">
        {textStyles.map(([key, label]) => (
          <Choice key={key} active={k.textStyle === key} label={label} onClick={() => patch({ textStyle: key })}>
            {key === "caps" ? (
              <Caps keys={["H", "i"]} theme={k.theme} />
            ) : (
              <span className={`kp-line kp-${key}`} style={capStyle(k.theme)}>
                Hi there
              </span>
            )}
          </Choice>
        ))}
      </div>
    ),
  },
  {
    kind: "custom",
    key: "theme",
    when: on,
    render: (k, patch) => (
      <div className="kp-choices">
        {themes.map(([key, label]) => (
          <Choice key={key} active={k.theme === key} label={label} onClick={() => patch({ theme: key })}>
            <Caps keys={["Ctrl", "S"]} theme={key} />
          </Choice>
        ))}
      </div>
    ),
  },
  {
    kind: "custom",
    key: "position",
    when: on,
    render: (k, patch) => (
      <>
        <LabelRow>Placement</LabelRow>
        <div className="kp-cells">
          {positions.map((p) => (
            <button
              key={p}
              type="button"
              className={k.position === p ? "kp-cell active" : "kp-cell"}
              aria-label={positionNames[p]}
              aria-pressed={k.position === p}
              onClick={() => patch({ position: p })}
            />
          ))}
        </div>
      </>
    ),
  },
  { kind: "slider", label: "Nudge X", field: "offsetX", min: -0.4, max: 0.4, step: 0.01, fmt: formatPercent, when: on },
  { kind: "slider", label: "Nudge Y", field: "offsetY", min: -0.4, max: 0.4, step: 0.01, fmt: formatPercent, when: on },
  { kind: "slider", label: "Size", field: "size", min: 0.03, max: 0.12, step: 0.005, fmt: formatSizeTenths, when: on },
  { kind: "slider", label: "Hold", field: "duration", min: 0.6, max: 4, step: 0.1, fmt: formatSeconds, when: on },
  { kind: "slider", label: "Opacity", field: "opacity", min: 0.2, max: 1, step: 0.05, fmt: formatPercent, when: on },
];

export function ShortcutsTab({ state, ops }: { state: EditorState; ops: InspectorOps }) {
  const noKeys = (state.track?.keys.length ?? 0) === 0;
  return (
    <div className="insp-panel">
      {noKeys ? <p className="insp-note">No keystrokes in this take.</p> : null}
      <FieldRows
        rows={keystrokeRows}
        value={state.style.keystrokes}
        onPatch={(p) => ops.run((s) => patchStyle(s, { keystrokes: { ...s.style.keystrokes, ...p } }))}
      />
    </div>
  );
}
