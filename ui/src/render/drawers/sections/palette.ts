// The colours a card draws with: its theme, adapted to the background it sits on.
import { isHexColor } from "../../../base/color";
import type { Section } from "../../../model/elements/section";
import type { SectionTheme } from "../../../model/sectionLooks";
import { gradientCatalogue } from "../background";
import { luminance, type SectionPalette } from "./util";

/**
 * Whether a background key is light: a colour or a known gradient whose first stop has a
 * luminance over 150. Pictures, videos and unknown keys count as dark.
 */
export function isLightBackground(key: string): boolean {
  const colour = key.startsWith("#") ? key : gradientCatalogue.find((g) => g.key === key)?.stops[0];
  const l = colour === undefined ? null : luminance(colour);
  return l !== null && l > 150;
}

/**
 * `bg` is the section's background value after the between-section rule, `key` the background
 * key it resolves to. Overrides take only "#rrggbb" colours: gradients and glows are built from
 * them, and a colour the canvas cannot parse would fail the frame there.
 */
export function sectionPalette(
  section: Pick<Section, "accent" | "titleColor" | "bodyColor">,
  theme: SectionTheme,
  bg: string,
  key: string,
): SectionPalette {
  const p: SectionPalette = { key: theme.key, bg: key, text: theme.text, dim: theme.dim, accent: theme.accent, card: theme.card };
  if (bg !== "theme") {
    if (isLightBackground(key)) {
      p.text = "#1d1d1f";
      p.dim = "#6e6e73";
      p.card = "rgba(0,0,0,0.05)";
      if (theme.accent === "#ffffff") p.accent = "#1d1d1f";
    } else {
      p.card = "rgba(255,255,255,0.08)";
      if (theme.key === "paper") {
        p.text = "#f5f5f7";
        p.dim = "#c7c7cc";
      }
    }
  }
  // The panel stores the theme's own accent when a theme is picked; that is no choice of the
  // user's, so it does not undo the light-background rule above.
  const accent = section.accent.toLowerCase();
  if (isHexColor(accent) && accent !== theme.accent) p.accent = accent;
  if (isHexColor(section.titleColor)) p.text = section.titleColor;
  if (isHexColor(section.bodyColor)) p.dim = section.bodyColor;
  return p;
}
