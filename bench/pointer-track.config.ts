import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The pointer-track benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "pointer-track.bench.ts",
  outputDir: "../ui/test-results/pointer-track-bench",
  timeout: 600_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
