import { defineConfig } from "@playwright/test";

// The benchmark drives the desktop program itself through its debugging port; no browser of
// Playwright's is started.
export default defineConfig({
  testDir: ".",
  testMatch: "studio-program.bench.ts",
  outputDir: "../ui/test-results/studio-program-bench",
  timeout: 1_200_000,
  workers: 1,
  reporter: [["list"]],
});
