import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The text and section benchmarks run in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "text-sections.bench.ts",
  outputDir: "../ui/test-results/text-sections-bench",
  timeout: 600_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
