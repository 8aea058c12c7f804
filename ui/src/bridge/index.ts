// The page's bridge to the program: command wrappers, asset URLs, dialogs, window events and
// the overlay windows.
export * from "./types";
export * from "./commands";
export * from "./assets";
export * from "./meta";
export * from "./dialogs";
export * from "./windowEvents";
export * from "./overlays";
