import { defineConfig } from "vitest/config";

// The page must run in the desktop web view's older Chromium core as well as in current Chromium.
export default defineConfig({
  build: {
    target: "chrome102",
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "node",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
  },
});
