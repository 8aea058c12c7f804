import { IconDelete, IconPlay } from "../../../kit";
import type { Effect } from "../../../model/elements/effect";
import { effectCatalogueRow } from "../../../model/elements/effectCatalogue";
import { ControlView } from "./ControlView";
import type { EffectPatch } from "./controlTypes";
import { controlsOf } from "./effectControls";
import { StickerSource } from "./StickerSource";
import "../parts.css";
import "./effects.css";

export interface EffectEditorProps {
  effect: Effect;
  /** Whether the effect's region is being edited on the preview. */
  editing: boolean;
  onPatch: (patch: EffectPatch) => void;
  onRemove: () => void;
  onEdit: (on: boolean) => void;
  onPreview: () => void;
  onImportSticker: () => void;
  mediaUrl: (file: string) => string;
}

/** Whether the effect has a region or a point to draw on the preview, and what that button says. */
export function regionButtonLabel(effect: Effect, editing: boolean): string | null {
  const placed = effect.kind === "loupe" || effect.kind === "focus";
  if (!effectCatalogueRow(effect.kind).needsRegion && !(placed && !effect.follow)) return null;
  if (editing) return "Done";
  return placed ? "Place" : "Draw region";
}

/** The controls of one effect; every control patches only the fields it names. */
export function EffectEditor({
  effect,
  editing,
  onPatch,
  onRemove,
  onEdit,
  onPreview,
  onImportSticker,
  mediaUrl,
}: EffectEditorProps) {
  const region = regionButtonLabel(effect, editing);
  return (
    <div className="fx-editor">
      <div className="fx-head">
        {region ? (
          <button
            type="button"
            className={editing ? "btn btn-primary small" : "btn btn-ghost small"}
            onClick={() => onEdit(!editing)}
          >
            {region}
          </button>
        ) : null}
        <button type="button" className="btn btn-ghost small" onClick={onPreview}>
          <IconPlay size={14} />
          Play
        </button>
      </div>
      {controlsOf(effect.kind).map((c, i) => {
        if (c.when && !c.when(effect)) return null;
        if (c.type === "sticker")
          return (
            <StickerSource key={i} effect={effect} onPatch={onPatch} onImportSticker={onImportSticker} mediaUrl={mediaUrl} />
          );
        return <ControlView key={i} control={c} effect={effect} onPatch={onPatch} />;
      })}
      <button type="button" className="btn btn-danger small fx-remove" onClick={onRemove}>
        <IconDelete size={14} /> Remove
      </button>
    </div>
  );
}
