// Emoji faces. The feature tiles name the emoji stack outright; words that may hold an emoji
// (chat bubbles, post text) end their stack with the colour-emoji face, so an emoji draws in
// colour rather than as a box where the text faces lack it.

/** The emoji stack of the feature tiles at a size in pixels. */
export const emojiFont = (px: number): string =>
  `400 ${(Number.isFinite(px) && px > 0 ? px : 0).toFixed(1)}px "Segoe UI Emoji", "Apple Color Emoji", sans-serif`;

/** A canvas font text with the colour-emoji face as its last family. */
export const withEmoji = (font: string): string => `${font}, "Segoe UI Emoji"`;
