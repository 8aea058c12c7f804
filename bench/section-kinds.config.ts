import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The section kind benchmarks run in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: /section-kinds\..+\.bench\.ts/,
  outputDir: "../ui/test-results/section-kinds-bench",
  timeout: 1_800_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
