import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The frame hand-off benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "frame-return.bench.ts",
  outputDir: "../ui/test-results/frame-return-bench",
  timeout: 1_200_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
