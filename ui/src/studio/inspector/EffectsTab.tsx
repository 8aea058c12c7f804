// The Effects tab: pop-outs, the effects list, privacy blurs and 3D camera moves, each a section
// whose open state comes from the editor's map (emptied when the selection moves to another block).
import { AccordionSection, SliderRow, formatPercent } from "../../kit";
import type { EffectKind } from "../../model/elements/effect";
import type { EditorSession } from "../editor/session";
import type { BlockKind, EditorState } from "../editor/state";
import { addBlur, addCamera3D, addEffect, addPopOut, importStickerPicture, removeElement } from "../ops";
import { Camera3DPanel } from "../panels/camera3d";
import { EffectsList } from "../panels/effects";
import { EffectGlyph } from "../panels/glyphs";
import { PopOutPanel } from "../panels/popout";
import { formatClockTenths } from "../preview/clock";
import type { InspectorOps } from "./editorOps";

export interface EffectsTabProps {
  session: EditorSession;
  state: EditorState;
  ops: InspectorOps;
}

export function EffectsTab({ session, state, ops }: EffectsTabProps) {
  const sel = state.selected;
  const map = state.fxSections;
  const selectedOf = (kind: BlockKind) => (sel?.kind === kind ? sel.id : null);
  // A section the user has not opened or closed since the selection moved is open while its kind is selected.
  const isOpen = (key: string, selectedHere: boolean) => map[key] ?? selectedHere;
  const setOpen = (key: string, value: boolean) =>
    session.update((s) => ({ ...s, fxSections: { ...s.fxSections, [key]: value } }));
  const remove = (kind: BlockKind, id: string) => {
    ops.run(removeElement, kind, id);
    session.selectBlock(null);
  };
  /** Ends the edit modes; turning one on starts it and stops playback. */
  const editArea = (on: boolean, start: (s: EditorState) => EditorState) => {
    session.clearEditModes();
    if (!on) return;
    session.update(start);
    ops.stop();
  };

  const popId = selectedOf("pop");
  const fxId = selectedOf("fx");
  const blurId = selectedOf("blur");
  const camId = selectedOf("cam");
  const selectedFx = state.fx.find((e) => e.id === fxId) ?? null;
  const blur = state.blurs.find((b) => b.id === blurId) ?? null;
  const popOpen = isOpen("pop", popId !== null);
  const blurOpen = isOpen("blur", blurId !== null);
  const camOpen = isOpen("cam", camId !== null);

  return (
    <>
      <AccordionSection
        title="Pop-out"
        hint="Lifts a region off the screen as a floating card while the rest dims."
        count={state.pops.length}
        glyph={<EffectGlyph kind="pop" />}
        open={popOpen}
        onToggle={() => setOpen("pop", !popOpen)}
        onAdd={() => ops.run(addPopOut, ops.ids)}
      >
        <PopOutPanel
          embedded
          pops={state.pops}
          selected={popId}
          editing={popId !== null && state.editPop === popId}
          onAdd={() => ops.run(addPopOut, ops.ids)}
          onPatch={(id, p) => session.patch("pops", id, p)}
          onRemove={(id) => remove("pop", id)}
          onEdit={(on) => popId && editArea(on, (s) => ({ ...s, editPop: popId }))}
        />
      </AccordionSection>

      <EffectsList
        fx={state.fx}
        selected={selectedFx}
        open={map}
        editing={selectedFx !== null && state.editFx === selectedFx.id}
        onToggle={(kind: EffectKind) => setOpen(kind, !isOpen(kind, selectedFx?.kind === kind))}
        onAdd={(kind) => ops.run(addEffect, ops.ids, kind)}
        onSelect={(id) => session.selectBlock(id)}
        onPatch={(id, p) => session.patch("fx", id, p)}
        onRemove={(id) => remove("fx", id)}
        onEdit={(on) => fxId && editArea(on, (s) => ({ ...s, editFx: fxId }))}
        onPreview={(id) => {
          const e = state.fx.find((x) => x.id === id);
          if (!e) return;
          session.clearEditModes();
          ops.seek(Math.max(0, e.start - e.transition));
          ops.play();
        }}
        onImportSticker={(id) => void importStickerPicture(ops.imports, id)}
        mediaUrl={ops.fileUrl}
        fmtTime={formatClockTenths}
      />

      <AccordionSection
        title="Privacy blur"
        hint="Hides sensitive parts of the screen for a stretch."
        count={state.blurs.length}
        glyph={<EffectGlyph kind="blur" />}
        open={blurOpen}
        onToggle={() => setOpen("blur", !blurOpen)}
        onAdd={() => ops.run(addBlur, ops.ids)}
      >
        {blur ? (
          <>
            <SliderRow
              label="Strength"
              min={0.2}
              max={1}
              step={0.05}
              value={blur.strength}
              fmt={formatPercent}
              onChange={(strength) => session.patch("blurs", blur.id, { strength })}
            />
            <SliderRow
              label="Feather"
              min={0}
              max={1}
              step={0.05}
              value={blur.feather}
              fmt={formatPercent}
              onChange={(feather) => session.patch("blurs", blur.id, { feather })}
            />
            <div className="insp-buttons">
              <button
                type="button"
                className={state.editBlur === blur.id ? "btn btn-primary small" : "btn btn-ghost small"}
                onClick={() => editArea(state.editBlur !== blur.id, (s) => ({ ...s, editBlur: blur.id }))}
              >
                {state.editBlur === blur.id ? "Done" : "Edit area"}
              </button>
              <button type="button" className="btn btn-danger small" onClick={() => remove("blur", blur.id)}>
                Remove blur
              </button>
            </div>
          </>
        ) : (
          <p className="insp-note">
            {state.blurs.length > 0 ? "Select a blur on the timeline." : "Press + to add one at the playhead."}
          </p>
        )}
      </AccordionSection>

      <AccordionSection
        title="3D camera"
        hint="The screen becomes a floating plane that travels between two poses."
        count={state.cams.length}
        glyph={<EffectGlyph kind="cam" />}
        open={camOpen}
        onToggle={() => setOpen("cam", !camOpen)}
        onAdd={() => ops.run(addCamera3D, ops.ids, "tilt-in")}
      >
        <Camera3DPanel
          cams={state.cams}
          selected={camId}
          poseEdit={state.editPose}
          onPoseEdit={(pose) => {
            session.clearEditModes();
            const cam = state.cams.find((c) => c.id === camId);
            if (!pose || !cam) return;
            session.update((s) => ({ ...s, editPose: pose }));
            ops.seek(pose === "to" ? cam.end - 0.05 : cam.start + 0.05);
          }}
          onAdd={(preset) => ops.run(addCamera3D, ops.ids, preset)}
          onPatch={(id, p) => session.patch("cams", id, p)}
          onRemove={(id) => remove("cam", id)}
          onPreview={(id) => {
            const cam = state.cams.find((c) => c.id === id);
            if (!cam) return;
            ops.seek(Math.max(0, cam.start - cam.inDur));
            ops.play();
          }}
        />
      </AccordionSection>
    </>
  );
}
