/** The dots of the frame colour rows. */
export const frameColors: readonly string[] = [
  "#0a84ff",
  "#bf5af2",
  "#ff375f",
  "#ff9f0a",
  "#30d158",
  "#64d2ff",
  "#ffffff",
  "#1d1d1f",
];
