import { AccordionSection } from "../../../kit";
import type { Effect, EffectKind } from "../../../model/elements/effect";
import { effectCatalogue } from "../../../model/elements/effectCatalogue";
import { EffectGlyph } from "../glyphs";
import type { EffectPatch } from "./controlTypes";
import { EffectEditor } from "./EffectEditor";

export interface EffectsListProps {
  fx: readonly Effect[];
  selected: Effect | null;
  /** Open or closed per kind; a kind not in it is open while one of its effects is selected. */
  open: Readonly<Partial<Record<EffectKind, boolean>>>;
  editing: boolean;
  onToggle: (kind: EffectKind) => void;
  onAdd: (kind: EffectKind) => void;
  onSelect: (id: string) => void;
  onPatch: (id: string, patch: EffectPatch) => void;
  onRemove: (id: string) => void;
  onEdit: (on: boolean) => void;
  onPreview: (id: string) => void;
  onImportSticker: (id: string) => void;
  mediaUrl: (file: string) => string;
  fmtTime: (seconds: number) => string;
}

/** One collapsible section per effect kind, in catalogue order, each with its effects and the selected one's editor. */
export function EffectsList(props: EffectsListProps) {
  const { fx, selected, open, editing } = props;
  return (
    <>
      {effectCatalogue.map((row) => {
        const kind = row.key;
        const mine = fx.filter((e) => e.kind === kind);
        const chosen = selected && selected.kind === kind ? selected : null;
        const isOpen = open[kind] ?? chosen !== null;
        // Sorted copies keep list order among effects starting together.
        const byStart = [...mine].sort((a, b) => a.start - b.start);
        return (
          <AccordionSection
            key={kind}
            title={row.label}
            hint={row.hint}
            count={mine.length}
            open={isOpen}
            glyph={<EffectGlyph kind={kind} />}
            onToggle={() => props.onToggle(kind)}
            onAdd={() => props.onAdd(kind)}
          >
            {mine.length > 1 ? (
              <div className="fx-chips">
                {byStart.map((e, i) => (
                  <button
                    key={e.id}
                    type="button"
                    className={e.id === chosen?.id ? "fx-chip active" : "fx-chip"}
                    aria-pressed={e.id === chosen?.id}
                    onClick={() => props.onSelect(e.id)}
                  >
                    {`${i + 1} · ${props.fmtTime(e.start)}`}
                  </button>
                ))}
              </div>
            ) : null}
            {chosen ? (
              <EffectEditor
                key={chosen.id}
                effect={chosen}
                editing={editing}
                onPatch={(patch) => props.onPatch(chosen.id, patch)}
                onRemove={() => props.onRemove(chosen.id)}
                onEdit={props.onEdit}
                onPreview={() => props.onPreview(chosen.id)}
                onImportSticker={() => props.onImportSticker(chosen.id)}
                mediaUrl={props.mediaUrl}
              />
            ) : mine.length === 0 ? (
              <p className="fx-note">Press + to add one at the playhead.</p>
            ) : mine.length === 1 ? (
              <button type="button" className="btn btn-ghost small fx-edit" onClick={() => props.onSelect(mine[0]!.id)}>
                Edit
              </button>
            ) : null}
          </AccordionSection>
        );
      })}
    </>
  );
}
