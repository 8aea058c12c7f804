import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The canvas-operation benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "canvas-ops.bench.ts",
  outputDir: "../ui/test-results/canvas-ops-bench",
  timeout: 1_200_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
