// The text faces a text overlay or a section can use; the first row stands in for unknown keys.
export const fontCatalogue = [
  { key: "manrope", label: "Manrope", css: '"Manrope", "Segoe UI", system-ui, sans-serif' },
  { key: "nunito", label: "Nunito", css: '"Nunito", "Segoe UI", system-ui, sans-serif' },
  {
    key: "display",
    label: "Display",
    css: '"Segoe UI Variable Display", "Segoe UI", system-ui, sans-serif',
  },
  { key: "serif", label: "Serif", css: 'Georgia, "Cambria", "Times New Roman", serif' },
  { key: "mono", label: "Mono", css: '"Cascadia Mono", "Consolas", ui-monospace, monospace' },
  { key: "rounded", label: "Rounded", css: '"Nunito", "Segoe UI", system-ui, sans-serif' },
  {
    key: "condensed",
    label: "Condensed",
    css: '"Bahnschrift Condensed", "Impact", "Arial Narrow", sans-serif',
  },
] as const;

export type FontKey = (typeof fontCatalogue)[number]["key"];

export const fontKeys: readonly FontKey[] = fontCatalogue.map((f) => f.key);
