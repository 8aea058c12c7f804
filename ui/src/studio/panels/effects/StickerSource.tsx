import { useState } from "react";
import { SegmentedControl } from "../../../kit";
import type { Effect } from "../../../model/elements/effect";
import { stickerSets } from "../../../model/elements/effectCatalogue";
import type { EffectPatch } from "./controlTypes";

export interface StickerSourceProps {
  effect: Effect;
  onPatch: (patch: EffectPatch) => void;
  onImportSticker: () => void;
  mediaUrl: (file: string) => string;
}

type Source = "emoji" | "picture";

const SOURCES = [
  { key: "emoji", label: "Emoji" },
  { key: "picture", label: "Picture / GIF" },
] as const;

/** What a stored sticker file plays as. */
export function stickerSourceOf(file: string): "gif" | "image" {
  return /\.gif$/i.test(file) ? "gif" : "image";
}

/** The sticker's emoji-or-picture choice, with the emoji sets or the chosen picture under it. */
export function StickerSource({ effect, onPatch, onImportSticker, mediaUrl }: StickerSourceProps) {
  const source: Source = effect.source === "emoji" ? "emoji" : "picture";
  // The tab opens on the set holding the sticker's emoji, so it shows marked.
  const [tab, setTab] = useState(() =>
    Math.max(
      0,
      stickerSets.findIndex((s) => s.emoji.includes(effect.text)),
    ),
  );
  const choose = (key: Source) => {
    if (key === source) return;
    if (key === "emoji") onPatch({ source: "emoji" });
    else if (effect.file) onPatch({ source: stickerSourceOf(effect.file) });
    else onImportSticker();
  };
  const set = stickerSets[tab] ?? stickerSets[0]!;
  return (
    <>
      <div className="fx-seg">
        <SegmentedControl small value={source} options={SOURCES} onChange={choose} />
      </div>
      {source === "emoji" ? (
        <>
          <div className="fx-chips" role="tablist">
            {stickerSets.map((s, i) => (
              <button
                key={s.label}
                type="button"
                role="tab"
                aria-selected={i === tab}
                className={i === tab ? "fx-chip active" : "fx-chip"}
                onClick={() => setTab(i)}
              >
                {s.label}
              </button>
            ))}
          </div>
          <div className="fx-emoji-grid">
            {set.emoji.map((emoji) => (
              <button
                key={emoji}
                type="button"
                className={emoji === effect.text ? "fx-emoji active" : "fx-emoji"}
                aria-pressed={emoji === effect.text}
                onClick={() => onPatch({ text: emoji })}
              >
                {emoji}
              </button>
            ))}
          </div>
          <input
            className="fx-field fx-emoji-field"
            type="text"
            placeholder="Or type any emoji"
            aria-label="Or type any emoji"
            value={effect.text}
            onChange={(ev) => onPatch({ text: ev.target.value })}
          />
        </>
      ) : (
        <div className="fx-picture">
          {effect.file ? <img className="fx-picture-preview" src={mediaUrl(effect.file)} alt="" width={56} height={56} /> : null}
          <button type="button" className="btn btn-ghost small" onClick={onImportSticker}>
            {effect.file ? "Replace…" : "Choose picture or GIF…"}
          </button>
        </div>
      )}
    </>
  );
}
