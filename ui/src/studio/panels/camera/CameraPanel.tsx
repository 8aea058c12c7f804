import { useState, type ReactNode } from "react";
import { AccordionSection, LabelRow, ToggleRow } from "../../../kit";
import type { WebcamSegment } from "../../../model/elements/webcamSegment";
import { webcamLooks, webcamTransitionCatalogue } from "../../../model/webcamLooks";
import type { WebcamStyle } from "../../../model/webcamStyle";
import { FieldRows, type FieldRow } from "../fieldRows";
import "./camera.css";
import {
  backdropRows,
  behaviourCount,
  behaviourRows,
  frameRows,
  framingRows,
  gradeRows,
  isBubble,
  layoutRows,
  screenRows,
  shapeRows,
  tagRows,
} from "./cameraRows";
import { LookGlyph } from "./LookGlyph";

export interface CameraPanelProps {
  /** The project style's webcam switch. */
  enabled: boolean;
  onEnabled: (on: boolean) => void;
  segs: readonly WebcamSegment[];
  activeId: string | null;
  activeSeg: WebcamSegment | null;
  /** The look being edited. */
  wc: WebcamStyle;
  onPatch: (patch: Partial<WebcamStyle>) => void;
  onPatchSeg: (id: string, patch: Partial<WebcamSegment>) => void;
  onSplit: () => void;
  onMerge: () => void;
  onSelect: (id: string) => void;
  onSeek: (seconds: number) => void;
  fmtTime: (seconds: number) => string;
}

interface LookSection {
  key: string;
  title: string;
  hint?: string;
  rows: readonly FieldRow<WebcamStyle>[];
  count?: (w: WebcamStyle) => number;
  when?: (w: WebcamStyle) => boolean;
}

// Below "Looks" and "Blocks", in the panel's order.
const lookSections: readonly LookSection[] = [
  { key: "layout", title: "Layout", hint: "Bubble on the screen, a pane beside it, or the whole frame.", rows: layoutRows },
  { key: "shape", title: "Shape", rows: shapeRows, when: isBubble },
  {
    key: "framing",
    title: "Framing",
    hint: "Punch into the feed and slide it so the face sits where you want.",
    rows: framingRows,
  },
  { key: "frame", title: "Frame", hint: "Outline, shadow and transparency.", rows: frameRows },
  {
    key: "backdrop",
    title: "Backdrop",
    hint: "A ring, glow or plate behind the bubble.",
    rows: backdropRows,
    when: isBubble,
  },
  {
    key: "screen",
    title: "Screen behind",
    hint: "Push the recording back so the presenter reads as the subject.",
    rows: screenRows,
    when: isBubble,
  },
  {
    key: "tag",
    title: "Name tag",
    hint: "A small pill with your name or role, hanging off the bubble.",
    rows: tagRows,
    count: (w) => (w.label !== "" ? 1 : 0),
  },
  {
    key: "behaviour",
    title: "Behaviour",
    hint: "How the bubble reacts to the cursor and to zooms.",
    rows: behaviourRows,
    count: behaviourCount,
    when: isBubble,
  },
  { key: "grade", title: "Grade", hint: "Colour and softness of the feed.", rows: gradeRows },
];

export function CameraPanel(props: CameraPanelProps) {
  const { enabled, onEnabled, wc, onPatch } = props;
  const [open, setOpen] = useState<Record<string, boolean>>({ looks: true, layout: true });
  const toggle = (key: string) => setOpen((o) => ({ ...o, [key]: !o[key] }));
  const section = (key: string, title: string, body: ReactNode, more: { hint?: string; count?: number } = {}) => (
    <AccordionSection key={key} title={title} {...more} open={Boolean(open[key])} onToggle={() => toggle(key)}>
      {body}
    </AccordionSection>
  );

  return (
    <div className="insp-panel camera-panel">
      <ToggleRow label="Show camera" on={enabled} onChange={onEnabled} />
      {enabled ? (
        <>
          {section(
            "looks",
            "Looks",
            <div className="insp-tiles look-tiles">
              {webcamLooks.map((look) => (
                <button
                  key={look.key}
                  type="button"
                  className="insp-tile tip"
                  data-tip={look.hint}
                  onClick={() => onPatch(look.patch)}
                >
                  <LookGlyph look={look} />
                  {look.label}
                </button>
              ))}
            </div>,
            { hint: "One-click starting points. They change layout and frame; your grade stays unless the look is a grade." },
          )}
          {section("blocks", "Blocks", <Blocks {...props} />, {
            hint: "Split the camera lane to give stretches their own look — a corner bubble here, full screen there. Each block animates in from the one before it.",
            count: props.segs.length > 1 ? props.segs.length : 0,
          })}
          {lookSections
            .filter((s) => !s.when || s.when(wc))
            .map((s) =>
              section(s.key, s.title, <FieldRows rows={s.rows} value={wc} onPatch={onPatch} />, {
                hint: s.hint,
                count: s.count?.(wc),
              }),
            )}
        </>
      ) : null}
    </div>
  );
}

const twoDecimalSeconds = (v: number) => v.toFixed(2) + "s";
const animated = (s: WebcamSegment) => s.transition !== "cut";

function blockRows(onSeek: (seconds: number) => void): readonly FieldRow<WebcamSegment>[] {
  return [
    {
      kind: "custom",
      key: "transition",
      render: (seg, patch) => (
        <>
          <LabelRow hint="How this block arrives from the one before it.">Entrance</LabelRow>
          <div className="insp-tiles">
            {webcamTransitionCatalogue.map((t) => (
              <button
                key={t.key}
                type="button"
                className={seg.transition === t.key ? "insp-tile tip active" : "insp-tile tip"}
                data-tip={t.hint}
                onClick={() => patch({ transition: t.key })}
              >
                {t.label}
              </button>
            ))}
          </div>
        </>
      ),
    },
    {
      kind: "slider",
      label: "Duration",
      field: "transitionDur",
      min: 0.1,
      max: 2.5,
      step: 0.05,
      fmt: twoDecimalSeconds,
      when: animated,
    },
    {
      kind: "toggle",
      label: "Animate out too",
      hint: "Play the entrance backwards as the block ends, when nothing takes over from it.",
      field: "outro",
      when: animated,
    },
    {
      kind: "custom",
      key: "previews",
      when: animated,
      render: (seg) => (
        <div className="insp-buttons">
          <button type="button" className="btn btn-ghost small" onClick={() => onSeek(Math.max(0, seg.start - 0.35))}>
            Entrance
          </button>
          {seg.outro ? (
            <button
              type="button"
              className="btn btn-ghost small"
              onClick={() => onSeek(Math.max(0, seg.end - seg.transitionDur - 0.35))}
            >
              Exit
            </button>
          ) : null}
        </div>
      ),
    },
  ];
}

function Blocks({
  segs,
  activeId,
  activeSeg,
  wc,
  onPatch,
  onPatchSeg,
  onSplit,
  onMerge,
  onSelect,
  onSeek,
  fmtTime,
}: CameraPanelProps) {
  const several = segs.length > 1;
  const number = activeSeg ? segs.findIndex((s) => s.id === activeSeg.id) + 1 : 0;
  return (
    <>
      {several ? (
        <div className="cam-chips">
          {segs.map((s, i) => {
            const classes = ["cam-chip", s.id === activeId ? "active" : "", s.style.enabled ? "" : "off"];
            return (
              <button key={s.id} type="button" className={classes.filter(Boolean).join(" ")} onClick={() => onSelect(s.id)}>
                {`${i + 1} · ${fmtTime(s.start)}`}
              </button>
            );
          })}
        </div>
      ) : null}
      <div className="insp-buttons">
        <button type="button" className="btn btn-ghost small" onClick={onSplit}>
          Split at playhead
        </button>
        {several ? (
          <button type="button" className="btn btn-ghost small" onClick={onMerge}>
            Merge all
          </button>
        ) : null}
      </div>
      {several && number > 0 ? (
        <ToggleRow label={`Camera in block ${number}`} on={Boolean(wc.enabled)} onChange={(on) => onPatch({ enabled: on })} />
      ) : null}
      {activeSeg ? <FieldRows rows={blockRows(onSeek)} value={activeSeg} onPatch={(p) => onPatchSeg(activeSeg.id, p)} /> : null}
    </>
  );
}
