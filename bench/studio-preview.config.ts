import { defineConfig } from "@playwright/test";
import page from "../ui/playwright.config";

// The preview benchmark runs in the same Chromium, with the same flags, as the page's tests, and
// plays sound without a gesture as the program's engine does (bench/page_runner.cpp).
export default defineConfig({
  testDir: ".",
  testMatch: "studio-preview.bench.ts",
  outputDir: "../ui/test-results/studio-preview-bench",
  timeout: 1_200_000,
  workers: 1,
  reporter: [["list"]],
  use: {
    ...page.use,
    launchOptions: {
      ...page.use?.launchOptions,
      args: [
        ...(page.use?.launchOptions?.args ?? []),
        "--autoplay-policy=no-user-gesture-required",
      ],
    },
  },
});
