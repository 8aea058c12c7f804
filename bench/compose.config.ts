import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The compositor benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "compose.bench.ts",
  outputDir: "../ui/test-results/compose-bench",
  timeout: 2_400_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
