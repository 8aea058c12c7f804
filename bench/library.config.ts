import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The library benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "library.bench.ts",
  outputDir: "../ui/test-results/library-bench",
  timeout: 600_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
