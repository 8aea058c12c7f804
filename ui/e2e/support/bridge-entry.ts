// The page's framework modules in one script, for tests that drive them from the browser.
export * from "../../src/framework/ipc";
export * from "../../src/framework/events";
export * from "../../src/framework/window";
