// The Zoom tab: the zoom blocks with the selected one's level, mode and target, and motion blur.
import { AccordionSection, LabelRow, SegmentedControl, SliderRow, formatFactor, formatPercent } from "../../kit";
import { IconPlus } from "../../kit/icons";
import { maxZoomKeys, type ZoomBlock } from "../../model/elements/zoom";
import type { EditorSession } from "../editor/session";
import type { EditorState } from "../editor/state";
import { addZoom, addZoomPoint, patchStyle, placeZoomTarget, removeElement } from "../ops";
import { options } from "../panels/fieldRows";
import { formatClockTenths } from "../preview/clock";
import type { InspectorOps } from "./editorOps";

export type ZoomTarget = "follow" | "fixed" | "points";

/** How the zoom finds its target: a path of points, the pointer, or one fixed spot. */
export function zoomTarget(zoom: Pick<ZoomBlock, "keys" | "follow">): ZoomTarget {
  if ((zoom.keys?.length ?? 0) >= 2) return "points";
  return zoom.follow ? "follow" : "fixed";
}

const modeOptions = options(
  ["crop", "Crop in", "The picture scales up about the target inside the frame; the card stays put"],
  ["push", "Move closer", "The whole card scales up about the target, clipping at the canvas"],
);

const targetOptions = options(
  ["follow", "Cursor", "The camera glides after the cursor, smoothed so it never twitches."],
  ["fixed", "Point", "Zoom onto one spot and hold still. Click to place it."],
  ["points", "Points", "Zoom in and out at several spots in turn. Click to place them."],
);

/** The zoom with its points taken away and the rest of `patch` laid over it. */
function withoutPoints<S extends { zooms: ZoomBlock[] }>(s: S, id: string, patch: Partial<ZoomBlock>): S {
  return {
    ...s,
    zooms: s.zooms.map((z) => {
      if (z.id !== id) return z;
      const { keys: _keys, ...rest } = z;
      return { ...rest, ...patch };
    }),
  };
}

export interface ZoomTabProps {
  session: EditorSession;
  state: EditorState;
  ops: InspectorOps;
}

export function ZoomTab({ session, state, ops }: ZoomTabProps) {
  const open = state.zoomSections;
  const setOpen = (key: string, value: boolean) =>
    session.update((s) => ({ ...s, zoomSections: { ...s.zoomSections, [key]: value } }));
  const zooms = state.zooms;
  const selected = state.selected?.kind === "zoom" ? (zooms.find((z) => z.id === state.selected!.id) ?? null) : null;
  const byStart = [...zooms].sort((a, b) => a.start - b.start);
  const zoomsOpen = Boolean(open.zooms);
  const blurOpen = Boolean(open.blur);

  const choose = (z: ZoomBlock) => {
    session.selectBlock(z.id);
    const t = ops.time();
    if (t < z.start || t > z.end) ops.seek(Math.min(z.end - 0.05, z.start + 0.9));
  };

  return (
    <>
      <AccordionSection
        title="Zooms"
        hint="Zoom blocks on the timeline. A new one follows the cursor; drag its edges to retime it."
        count={zooms.length}
        open={zoomsOpen}
        onToggle={() => setOpen("zooms", !zoomsOpen)}
        onAdd={() => ops.run(addZoom, ops.ids)}
      >
        {zooms.length === 0 ? <p className="insp-note">No zooms yet. Press + to add one at the playhead.</p> : null}
        {zooms.length > 1 ? (
          <div className="insp-chips">
            {byStart.map((z, i) => (
              <button
                key={z.id}
                type="button"
                className={z.id === selected?.id ? "insp-chip active" : "insp-chip"}
                aria-pressed={z.id === selected?.id}
                onClick={() => choose(z)}
              >
                {`${i + 1} · ${formatClockTenths(z.start)}`}
              </button>
            ))}
          </div>
        ) : null}
        {zooms.length === 1 && !selected ? (
          <button type="button" className="btn btn-ghost small" onClick={() => session.selectBlock(zooms[0]!.id)}>
            Edit
          </button>
        ) : null}
        {selected ? <SelectedZoom key={selected.id} zoom={selected} session={session} state={state} ops={ops} /> : null}
      </AccordionSection>
      <AccordionSection
        title="Motion blur"
        hint="While the camera zooms in or out, the frame smears along its own travel, like a real camera move. Nothing blurs while it holds still."
        count={state.style.zoomBlur > 0.01 ? 1 : 0}
        open={blurOpen}
        onToggle={() => setOpen("blur", !blurOpen)}
      >
        <SliderRow
          label="Shutter"
          hint="How long the shutter stays open: more smears further."
          min={0}
          max={1}
          step={0.05}
          value={state.style.zoomBlur}
          fmt={formatPercent}
          onChange={(zoomBlur) => ops.run(patchStyle, { zoomBlur })}
        />
      </AccordionSection>
    </>
  );
}

function SelectedZoom({ zoom, session, state, ops }: ZoomTabProps & { zoom: ZoomBlock }) {
  const id = zoom.id;
  const target = zoomTarget(zoom);
  const placing = state.editZoom?.id === id;
  const points = zoom.keys?.length ?? 0;
  const endPlacing = () => session.update((s) => ({ ...s, editZoom: null }));

  const chooseTarget = (key: string) => {
    if (key === "follow") session.update((s) => ({ ...withoutPoints(s, id, { follow: true }), editZoom: null }));
    else if (key === "fixed") ops.run((s) => placeZoomTarget(withoutPoints(s, id, { follow: false }), id));
    else if (points >= 2) ops.run(placeZoomTarget, id);
    else ops.run(addZoomPoint, id);
  };

  return (
    <>
      <SliderRow
        label="Level"
        min={1.2}
        max={4}
        step={0.1}
        value={zoom.scale}
        fmt={formatFactor}
        onChange={(scale) => session.patch("zooms", id, { scale })}
      />
      <SegmentedControl
        value={zoom.mode ?? "crop"}
        options={modeOptions}
        onChange={(mode) =>
          session.update((s) => ({
            ...s,
            zooms: s.zooms.map((z) => {
              if (z.id !== id) return z;
              const { mode: _mode, ...rest } = z;
              return mode === "push" ? { ...rest, mode: "push" } : rest;
            }),
          }))
        }
      />
      <LabelRow hint="Follow the cursor smoothly, zoom onto one point, or visit several in turn. Point and Points go straight to placing on the preview.">
        Target
      </LabelRow>
      <SegmentedControl small value={target} options={targetOptions} onChange={chooseTarget} />
      {target === "fixed" ? (
        <button
          type="button"
          className={placing ? "btn btn-primary small" : "btn btn-ghost small"}
          onClick={() => (placing ? endPlacing() : ops.run(placeZoomTarget, id))}
        >
          {placing ? "Done" : "Move target"}
        </button>
      ) : null}
      {target === "points" ? (
        <>
          <div className="insp-buttons">
            <button
              type="button"
              className={placing ? "btn btn-primary small" : "btn btn-ghost small"}
              onClick={() => (placing ? endPlacing() : ops.run(placeZoomTarget, id))}
            >
              {placing ? "Done" : "Edit points"}
            </button>
            <button
              type="button"
              className="btn btn-ghost small tip"
              data-tip={`Add a point (up to ${maxZoomKeys})`}
              aria-label={`Add a point (up to ${maxZoomKeys})`}
              disabled={points >= maxZoomKeys}
              onClick={() => ops.run(addZoomPoint, id)}
            >
              <IconPlus size={14} />
              {`${points}/${maxZoomKeys}`}
            </button>
          </div>
          <p className="insp-note">
            Each point gets an equal share of the block; the camera zooms in and out at each, never panning. On the preview: drag
            a point, click to add, Alt-click to remove.
          </p>
        </>
      ) : null}
      <button
        type="button"
        className="btn btn-danger small"
        onClick={() => {
          ops.run(removeElement, "zoom", id);
          session.selectBlock(null);
        }}
      >
        Remove zoom
      </button>
    </>
  );
}
