import type { ReactNode } from "react";

// Small line pictures on a 20-unit grid, stroked in the current text colour so they follow the
// theme; decorative, so assistive technology skips them.

export interface GlyphSvgProps {
  size: number;
  children: ReactNode;
}

export function GlyphSvg({ size, children }: GlyphSvgProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 20 20"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

/** What a glyph table answers for a name it does not hold. */
export const unknownGlyph = <circle cx="10" cy="10" r="5" />;

/** A mouse pointer with its tip at (x, y), `scale` times the 11-unit standard. */
export function pointerPath(x: number, y: number, scale = 1): string {
  const pts: [number, number][] = [
    [0, 0],
    [0, 10],
    [2.6, 7.7],
    [4.2, 11],
    [5.7, 10.3],
    [4.2, 7],
    [7.2, 7],
  ];
  const r = (v: number) => Math.round(v * 100) / 100;
  return pts.map(([px, py], i) => `${i === 0 ? "M" : "L"}${r(x + px * scale)} ${r(y + py * scale)}`).join("") + "Z";
}
