// The page's bridge in one script, for tests that drive it from inside the program's page.
export * from "../../src/bridge";
export * as theme from "../../src/kit/theme";
export { invoke } from "../../src/framework/ipc";
export { currentWindow } from "../../src/framework/window";
