import type { ReactNode } from "react";
import type { CursorFxKey } from "../../../model/cursorFx";
import { GlyphSvg, pointerPath, unknownGlyph } from "./GlyphSvg";

/** One pictogram per pointer effect, in the order the cursor panel lists them. */
export const cursorEffectGlyphs: Record<CursorFxKey, ReactNode> = {
  // A dot with three streaks fading behind it.
  comet: (
    <>
      <circle cx="14.5" cy="5.5" r="2.2" />
      <path d="M12.6 7.4L4 16" />
      <path d="M12 4.6L6 10.6" opacity="0.55" />
      <path d="M15.4 8L9.6 13.8" opacity="0.3" />
    </>
  ),
  // A soft dotted glow around the pointer's tip.
  halo: (
    <>
      <circle cx="8" cy="8" r="6" strokeDasharray="0.5 2.6" />
      <circle cx="8" cy="8" r="3.4" opacity="0.45" />
      <path d={pointerPath(8, 8, 0.85)} />
    </>
  ),
  // The screen darkened but for a lit disc.
  spotlight: (
    <>
      <rect x="2" y="2.5" width="16" height="15" rx="2.5" />
      <circle cx="9" cy="9" r="4" />
      <path d="M12.5 17.5l5-5M16 17.5l1.5-1.5M2.5 15l3.5-3.5" opacity="0.5" />
    </>
  ),
  // One solid ring round the tip.
  ring: (
    <>
      <circle cx="8" cy="8" r="5.5" />
      <path d={pointerPath(8, 8, 0.85)} />
    </>
  ),
  // Fainter copies of the pointer trailing behind it.
  echo: (
    <>
      <path d={pointerPath(2, 2, 0.6)} opacity="0.3" />
      <path d={pointerPath(6.2, 4.8, 0.65)} opacity="0.6" />
      <path d={pointerPath(10.5, 7.5, 0.8)} />
    </>
  ),
  // Stars spilling off a small pointer.
  sparkles: (
    <>
      <path d={pointerPath(2.5, 2.5, 0.6)} />
      <path d="M13 7.5Q13 11.5 17 11.5Q13 11.5 13 15.5Q13 11.5 9 11.5Q13 11.5 13 7.5Z" />
      <path d="M16 2.5v3M14.5 4h3" />
      <circle cx="7.5" cy="16.5" r="0.6" />
    </>
  ),
  // A pool of shadow under the pointer.
  shadow: (
    <>
      <path d={pointerPath(7, 2, 1)} />
      <ellipse cx="11" cy="16.5" rx="6.5" ry="1.8" opacity="0.45" />
    </>
  ),
  // Rings spreading from a click.
  ripple: (
    <>
      <circle cx="10" cy="10" r="1.2" />
      <circle cx="10" cy="10" r="4.5" />
      <circle cx="10" cy="10" r="8" opacity="0.4" />
    </>
  ),
  // Particles flying out of a click.
  burst: (
    <>
      <circle cx="10" cy="10" r="1.6" />
      <path d="M10 2.5v3M10 14.5v3M2.5 10h3M14.5 10h3M4.7 4.7l2.1 2.1M13.2 13.2l2.1 2.1M15.3 4.7l-2.1 2.1M6.8 13.2l-2.1 2.1" />
    </>
  ),
  // A small pointer bumping up to a large one.
  grow: (
    <>
      <path d={pointerPath(2.5, 8, 0.55)} opacity="0.45" />
      <path d={pointerPath(8.5, 3, 1.15)} />
    </>
  ),
};

export interface CursorEffectGlyphProps {
  kind: string;
  size?: number;
}

export function CursorEffectGlyph({ kind, size = 18 }: CursorEffectGlyphProps) {
  const body = Object.hasOwn(cursorEffectGlyphs, kind) ? cursorEffectGlyphs[kind as CursorFxKey] : unknownGlyph;
  return <GlyphSvg size={size}>{body}</GlyphSvg>;
}
