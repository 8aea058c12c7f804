// The studio's edit operations: pure functions of the editor state returning the next state and
// the playback steps they ask for; the imports and presets, and the keyboard shortcuts.
export * from "./state";
export * from "./result";
export * from "./ids";
export * from "./derived";
export * from "./selection";
export * from "./add";
export * from "./patch";
export * from "./remove";
export * from "./clips";
export * from "./crop";
export * from "./webcam";
export * from "./imports";
export * from "./presets";
export * from "./shortcuts";
export * from "./useShortcuts";
