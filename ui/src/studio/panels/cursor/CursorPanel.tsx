import { useState } from "react";
import { AccordionSection } from "../../../kit";
import { cursorFxKeys, type CursorFx, type CursorFxKey } from "../../../model/cursorFx";
import type { ProjectStyle } from "../../../model/style";
import { cursorFxCatalogue } from "../../../render/drawers/cursorFx";
import { FieldRows, type FieldRow } from "../fieldRows";
import { CursorEffectGlyph } from "../glyphs";
import { CursorTileGrid } from "./CursorTile";
import { accentRows, effectRows, motionRows, pointerRows } from "./cursorRows";

export interface CursorPanelProps {
  style: ProjectStyle;
  onPatch: (patch: Partial<ProjectStyle>) => void;
  onPickCursorImage: () => void;
  /** Changes when the cursor picture has loaded. */
  imgTick: number;
}

type SectionKey = "pointer" | "motion" | "effects" | CursorFxKey;

export function CursorPanel({ style, onPatch, onPickCursorImage, imgTick }: CursorPanelProps) {
  const [open, setOpen] = useState<Partial<Record<SectionKey, boolean>>>({ pointer: true });
  const toggle = (key: SectionKey) => setOpen((o) => ({ ...o, [key]: !o[key] }));
  const hasPicture = typeof style.cursorImage === "string" && style.cursorImage !== "";
  const fx = style.cursorFx;
  const effectsOn = cursorFxKeys.filter((k) => fx[k].on).length;
  const patchEffect = <K extends CursorFxKey>(key: K, patch: Partial<CursorFx[K]>) =>
    onPatch({ cursorFx: { ...fx, [key]: { ...fx[key], ...patch } } });

  return (
    <div className="insp-panel cursor-panel">
      <AccordionSection
        title="Pointer"
        hint="The pointer drawn over the recording. Pick a look, or bring your own picture."
        open={Boolean(open.pointer)}
        onToggle={() => toggle("pointer")}
      >
        <CursorTileGrid
          style={style}
          imgTick={imgTick}
          onStyle={(cursorStyle) => onPatch({ cursorStyle })}
          onPickImage={onPickCursorImage}
        />
        {style.cursorStyle === "custom" ? (
          <button type="button" className="btn btn-ghost small" onClick={onPickCursorImage}>
            {hasPicture ? "Change image…" : "Choose image…"}
          </button>
        ) : null}
        <FieldRows rows={pointerRows} value={style} onPatch={onPatch} />
        {style.cursorFill !== "" || style.cursorOutline !== "" ? (
          <button type="button" className="link-btn" onClick={() => onPatch({ cursorFill: "", cursorOutline: "" })}>
            Default colours
          </button>
        ) : null}
      </AccordionSection>
      <AccordionSection
        title="Motion"
        hint="How the pointer moves and when it hides."
        open={Boolean(open.motion)}
        onToggle={() => toggle("motion")}
      >
        <FieldRows rows={motionRows} value={style} onPatch={onPatch} />
      </AccordionSection>
      <AccordionSection
        title="Effects"
        hint="Everything below rides along with the pointer. They share one accent colour and can be combined."
        count={effectsOn}
        open={Boolean(open.effects)}
        onToggle={() => toggle("effects")}
      >
        <FieldRows rows={accentRows} value={style} onPatch={onPatch} />
        <p className="insp-note">Press + on an effect below to switch it on; × switches it off.</p>
      </AccordionSection>
      {cursorFxCatalogue.map(({ key, label, hint }) => {
        const on = fx[key].on;
        return (
          <AccordionSection
            key={key}
            title={label}
            hint={hint}
            glyph={<CursorEffectGlyph kind={key} />}
            open={Boolean(open[key])}
            onToggle={() => toggle(key)}
            onAdd={on ? undefined : () => patchEffect(key, { on: true })}
            onRemove={on ? () => patchEffect(key, { on: false }) : undefined}
          >
            {on ? (
              <FieldRows
                rows={effectRows[key] as readonly FieldRow<CursorFx[typeof key]>[]}
                value={fx[key]}
                onPatch={(p) => patchEffect(key, p)}
              />
            ) : (
              <p className="insp-note">Press + to switch it on.</p>
            )}
          </AccordionSection>
        );
      })}
    </div>
  );
}
