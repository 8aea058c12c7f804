import type { ReactNode } from "react";
import type { EffectKind } from "../../../model/elements/effect";
import { GlyphSvg, pointerPath, unknownGlyph } from "./GlyphSvg";

/** Glyph names beside the effect kinds: pop-out, privacy blur and 3D camera. */
export type EffectGlyphName = EffectKind | "pop" | "blur" | "cam";

const dot = (cx: number, cy: number) => <circle key={`${cx},${cy}`} cx={cx} cy={cy} r="0.2" />;

/** One pictogram per effect kind, and for pop-outs, privacy blurs and 3D camera moves. */
export const effectGlyphs: Record<EffectGlyphName, ReactNode> = {
  // A label box with two text lines, a leader and a dot on the target.
  callout: (
    <>
      <rect x="2" y="2.5" width="10.5" height="7" rx="1.8" />
      <path d="M4.5 5h5.5M4.5 7.2h3" />
      <path d="M11 9.5l3.8 4.6" />
      <circle cx="16" cy="15.6" r="1.6" />
    </>
  ),
  // A card with a tail.
  tooltip: (
    <>
      <path d="M4.5 3h11a2 2 0 0 1 2 2v6a2 2 0 0 1-2 2H11l-3.5 3.5V13h-3a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z" />
      <path d="M6 6.6h8" />
    </>
  ),
  // A curved shaft and a head.
  arrow: (
    <>
      <path d="M3.5 16.5C4.5 10 9 5.5 15.5 5" />
      <path d="M12 2.8l3.5 2.2-2.4 3.4" />
    </>
  ),
  // A light running round a rounded outline.
  trace: (
    <>
      <rect x="3" y="5" width="14" height="10" rx="3" opacity="0.35" />
      <path d="M9 5h5a3 3 0 0 1 3 3v2.5" />
      <circle cx="17" cy="11" r="0.5" />
    </>
  ),
  // A magnifying glass.
  loupe: (
    <>
      <circle cx="8.5" cy="8.5" r="5.5" />
      <path d="M12.6 12.6L17 17M6.5 8.5h4M8.5 6.5v4" />
    </>
  ),
  // A viewfinder's corners round a sharp centre.
  focus: (
    <>
      <path d="M2.5 6.5v-3a1 1 0 0 1 1-1h3M13.5 2.5h3a1 1 0 0 1 1 1v3M17.5 13.5v3a1 1 0 0 1-1 1h-3M6.5 17.5h-3a1 1 0 0 1-1-1v-3" />
      <circle cx="10" cy="10" r="3" />
    </>
  ),
  // The screen slid aside, its region blown up beside it.
  split: (
    <>
      <rect x="2" y="6" width="7" height="8.5" rx="1.5" />
      <rect x="4" y="9" width="2.5" height="2" rx="0.5" />
      <rect x="11" y="3" width="7" height="13" rx="1.5" />
      <path d="M6.5 9L11 5M6.5 11L11 14" opacity="0.45" />
    </>
  ),
  // Pixels wiped away from a region.
  reveal: (
    <>
      <rect x="3" y="4" width="14" height="12" rx="2" />
      <path d="M3 8h6.5M3 12h6.5M6.2 4v12M9.5 4v12" opacity="0.6" />
      <path d="M12 10h3M13.6 8.4L15.2 10l-1.6 1.6" />
    </>
  ),
  // A smiling emoji.
  sticker: (
    <>
      <circle cx="10" cy="10" r="7" />
      <path d="M7.5 8h.01M12.5 8h.01M7 11.8a3.6 3.6 0 0 0 6 0" />
    </>
  ),
  // A party popper throwing pieces.
  confetti: (
    <>
      <path d="M3 17l3.2-9 5.8 5.8z" />
      <path d="M11 3.5v2M15.5 5l-1.4 1.4M17 9.5h-2M9 6.5l.8 1.2M14.5 11.5l1.3.8" />
    </>
  ),
  // A name plate with its accent bar low on the screen.
  lowerthird: (
    <>
      <rect x="2" y="3" width="16" height="14" rx="2" />
      <path d="M4.5 11v4M6.8 11.5h6M6.8 14.3h3.8" />
    </>
  ),
  // Three stops on a progress line, the middle one current.
  steps: (
    <>
      <circle cx="3.8" cy="10" r="1.8" />
      <circle cx="10" cy="10" r="2.4" />
      <circle cx="16.2" cy="10" r="1.8" opacity="0.45" />
      <path d="M5.6 10h2M12.4 10h2" />
      <circle cx="10" cy="10" r="0.4" />
    </>
  ),
  // A light sweeping across the screen.
  shine: (
    <>
      <rect x="2.5" y="4" width="15" height="12" rx="2" />
      <path d="M6.5 14l4-8" />
      <path d="M9.5 14l4-8" opacity="0.45" />
    </>
  ),
  // Torn, shifted slices.
  glitch: (
    <>
      <path d="M3 5h9M6 8.5h11M3 12h7M8 15.5h9" />
      <path d="M13 12h4M14.5 5h2.5" opacity="0.45" />
    </>
  ),
  // Impact: the frame jumps, with a punch at its corners.
  shake: (
    <>
      <rect x="5.5" y="5.5" width="9" height="9" rx="1.5" />
      <path d="M2.5 8v4M17.5 8v4M3.5 3.5L5 5M16.5 3.5L15 5M3.5 16.5L5 15M16.5 16.5L15 15" />
    </>
  ),
  // A magnified copy in a card over the screen, tied to its region.
  inset: (
    <>
      <rect x="2" y="3" width="16" height="14" rx="2" />
      <rect x="4.5" y="11" width="3" height="3" rx="0.5" />
      <rect x="10" y="5.5" width="5.5" height="5.5" rx="1" />
      <path d="M7.5 11l2.5-1" strokeDasharray="1 1.4" />
    </>
  ),
  // The region lifted while the rest recedes.
  isolate: (
    <>
      <rect x="2" y="2" width="16" height="16" rx="2" strokeDasharray="0.6 2.4" opacity="0.55" />
      <rect x="6" y="5" width="8" height="7" rx="1.5" />
      <path d="M7 15h6" opacity="0.5" />
    </>
  ),
  // A drop of colour in a grey frame.
  colorpop: (
    <>
      <rect x="2.5" y="3" width="15" height="14" rx="2" opacity="0.45" />
      <path d="M10 5.5c2.1 2.5 3.2 4.1 3.2 5.6a3.2 3.2 0 0 1-6.4 0c0-1.5 1.1-3.1 3.2-5.6z" />
    </>
  ),
  // A card leaning toward the pointer, on its shadow.
  hover: (
    <>
      <path d="M4 6.5l9-2.3v8.3l-9 2.3z" />
      <path d="M5 17.5h8" opacity="0.45" />
      <path d={pointerPath(13.5, 9.5, 0.6)} />
    </>
  ),
  // A letter with a line drawn under it.
  underline: (
    <>
      <path d="M6 12.5L10 3.5l4 9M7.4 9.5h5.2" />
      <path d="M3.5 16c2.2-1 4.3 0.8 6.5 0s4.3-1 6.5 0" />
    </>
  ),
  // Marching ants with corner handles.
  selection: (
    <>
      <rect x="4" y="4" width="12" height="12" strokeDasharray="1.6 1.9" />
      <rect x="2.5" y="2.5" width="3" height="3" rx="0.5" />
      <rect x="14.5" y="2.5" width="3" height="3" rx="0.5" />
      <rect x="2.5" y="14.5" width="3" height="3" rx="0.5" />
      <rect x="14.5" y="14.5" width="3" height="3" rx="0.5" />
    </>
  ),
  // A tick in a circle.
  check: (
    <>
      <circle cx="10" cy="10" r="7" />
      <path d="M6.6 10.3l2.3 2.3 4.6-4.9" />
    </>
  ),
  // A notification dot on a corner.
  badge: (
    <>
      <path d="M11 5.5H5a2.5 2.5 0 0 0-2.5 2.5v7A2.5 2.5 0 0 0 5 17.5h7a2.5 2.5 0 0 0 2.5-2.5V9" />
      <circle cx="15" cy="5" r="2.8" />
    </>
  ),
  // A region blinking its light out.
  flash: (
    <>
      <rect x="6.5" y="6.5" width="7" height="7" rx="1.5" />
      <path d="M10 2v2M10 16v2M2 10h2M16 10h2M4.3 4.3l1.4 1.4M14.3 14.3l1.4 1.4M15.7 4.3l-1.4 1.4M5.7 14.3l-1.4 1.4" />
    </>
  ),
  // A tilted card rocking on arcs.
  wiggle: (
    <>
      <path d="M6 6l7.5-1.4 1.4 7.5-7.5 1.4z" />
      <path d="M3 10.5a7.5 7.5 0 0 0 2.8 5.6M17 9.5a7.5 7.5 0 0 0-2.8-5.6" opacity="0.55" />
    </>
  ),
  // A small region springing forward, bigger.
  popup: (
    <>
      <rect x="2.5" y="10" width="6" height="6" rx="1" opacity="0.45" />
      <rect x="7" y="3" width="10.5" height="10.5" rx="1.8" />
      <path d="M4.5 8.5L6.5 6.5" />
    </>
  ),
  // A card turning over on its axis.
  flip: (
    <>
      <path d="M10 2.5v15" strokeDasharray="1 1.8" opacity="0.55" />
      <rect x="3.5" y="5" width="6.5" height="10" rx="1" />
      <path d="M10 5l4.5 1.5v7L10 15" />
    </>
  ),
  // A jelly squashed wide, with its bounce above.
  elastic: (
    <>
      <ellipse cx="10" cy="12.5" rx="7.5" ry="4" />
      <path d="M6 6q4-3.5 8 0" />
    </>
  ),
  // A field shaking side to side.
  jolt: (
    <>
      <rect x="5" y="7" width="10" height="6" rx="2" />
      <path d="M3 8.5L1.5 10 3 11.5M17 8.5l1.5 1.5-1.5 1.5M7.5 10h.01M10 10h.01M12.5 10h.01" />
    </>
  ),
  // A soft, oversized ring closing into focus.
  blurin: (
    <>
      <circle cx="10" cy="10" r="7.5" strokeDasharray="1.2 2" opacity="0.5" />
      <circle cx="10" cy="10" r="4" />
    </>
  ),
  // A region greyed out under stripes.
  dimmer: (
    <>
      <rect x="3" y="3" width="14" height="14" rx="2" />
      <path d="M3 10l7-7M3.5 16.5l13-13M10 17l7-7" opacity="0.55" />
    </>
  ),
  // A number counting up in a pill.
  counter: (
    <>
      <rect x="2" y="5.5" width="16" height="9" rx="4.5" />
      <path d="M6 8.5l1.5-1v5M12.5 12.5V7.5M10.5 9.5l2-2 2 2" />
    </>
  ),
  // Two keycaps.
  keys: (
    <>
      <rect x="2" y="5" width="7" height="9" rx="1.5" />
      <rect x="11" y="5" width="7" height="9" rx="1.5" />
      <path d="M2 11.5h7M11 11.5h7" />
      <path d="M5.5 16.5h9" opacity="0.45" />
    </>
  ),
  // Dark edges round a lit centre.
  vignette: (
    <>
      <rect x="2" y="3" width="16" height="14" rx="2" />
      <ellipse cx="10" cy="10" rx="5.5" ry="4" />
    </>
  ),
  // Bars over the top and bottom.
  letterbox: (
    <>
      <rect x="2" y="3" width="16" height="14" rx="2" />
      <path d="M2 6.5h16M2 13.5h16" />
    </>
  ),
  // Light spilling in from a corner.
  leak: (
    <>
      <rect x="2" y="3" width="16" height="14" rx="2" opacity="0.45" />
      <path d="M13.5 3a3.5 3.5 0 0 0 4.5 4.5M9.5 3A8 8 0 0 0 18 11.5" />
    </>
  ),
  // Scattered grain.
  grain: (
    <>
      <rect x="2.5" y="2.5" width="15" height="15" rx="2" />
      {[dot(6, 6), dot(10, 5.5), dot(14, 6.5), dot(7.5, 9.5), dot(12, 10), dot(5.5, 13.5), dot(9.5, 14), dot(14, 13)]}
    </>
  ),
  // A disc split into its two tones.
  grade: (
    <>
      <circle cx="10" cy="10" r="7" />
      <path d="M10 3v14" />
      <path d="M10 6.5l5-3M10 10.5l6.6-3.6M10 14.5l6-4" opacity="0.55" />
    </>
  ),
  // Pop-out: a window with an arrow leaving its corner.
  pop: (
    <>
      <path d="M9 4H5a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h9a2 2 0 0 0 2-2v-4" />
      <path d="M12 3h5v5M17 3l-7 7" />
    </>
  ),
  // Privacy blur: an eye struck through.
  blur: (
    <>
      <path d="M2.5 10S5 5 10 5s7.5 5 7.5 5-2.5 5-7.5 5-7.5-5-7.5-5z" />
      <circle cx="10" cy="10" r="2.2" />
      <path d="M4 16L16 4" />
    </>
  ),
  // 3D camera: a box seen at an angle.
  cam: (
    <>
      <path d="M3 6.5l7-3.5 7 3.5-7 3.5z" />
      <path d="M3 6.5v7l7 3.5 7-3.5v-7M10 10v7" />
    </>
  ),
};

export interface EffectGlyphProps {
  kind: string;
  size?: number;
}

export function EffectGlyph({ kind, size = 18 }: EffectGlyphProps) {
  const body = Object.hasOwn(effectGlyphs, kind) ? effectGlyphs[kind as EffectGlyphName] : unknownGlyph;
  return <GlyphSvg size={size}>{body}</GlyphSvg>;
}
