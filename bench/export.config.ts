import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The export benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "export.bench.ts",
  outputDir: "../ui/test-results/export-bench",
  // The long mode exports half an hour of video in each engine.
  timeout: process.env.PELKO_BENCH_LONG ? 8 * 3_600_000 : 2_400_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
