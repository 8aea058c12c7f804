import { defineConfig } from "vitest/config";
import { preloadLauncher } from "./src/app/preloadLauncher.js";

// The page must run in the desktop web view's older Chromium core as well as in current Chromium.
export default defineConfig({
  plugins: [preloadLauncher()],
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
