import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The kept-picture benchmark runs in the same Chromium, with the same flags, as the page's tests.
export default defineConfig({
  testDir: ".",
  testMatch: "kept-pictures.bench.ts",
  outputDir: "../ui/test-results/kept-pictures-bench",
  timeout: 1_200_000,
  workers: 1,
  reporter: [["list"]],
  use: page.use,
});
