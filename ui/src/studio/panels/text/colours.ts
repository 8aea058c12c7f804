// The colour dots the Text panel's swatch rows offer; each row has the free picker too.
export const textColours = ["#ffffff", "#1d1d1f", "#0a84ff", "#ff9f0a", "#30d158", "#ff375f", "#bf5af2"] as const;
export const accentColours = ["#ffd60a", "#0a84ff", "#30d158", "#ff375f", "#bf5af2", "#ff9f0a", "#ffffff"] as const;
export const plateColours = ["#1d1d1f", "#ffffff", "#0a84ff", "#ffd60a", "#30d158", "#ff375f"] as const;
export const shadowColours = ["#000000", "#1d1d1f", "#0a84ff", "#ff375f", "#ffffff"] as const;
export const glowColours = ["#ff375f", "#0a84ff", "#bf5af2", "#30d158", "#ffd60a", "#ffffff"] as const;

/** What a new plate starts with, whatever colour the last one had. */
export const plateOnColour = "#1d1d1f";
