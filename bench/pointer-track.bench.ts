import { test } from "@playwright/test";
import { join } from "node:path";
import type { Figures } from "./pointer-track-entry";

declare global {
  interface Window {
    pointerBench: { run: () => Figures };
  }
}

const median = (v: number[]) =>
  [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (v: number) => `${v.toFixed(1)} ms`;

test("pointer track: one hour at the densest rate", async ({ page }) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { bundleModule } = await import("../ui/e2e/support/bundle");
  const script = await bundleModule(
    join(__dirname, "pointer-track-entry.ts"),
    "pointerBench",
  );
  await page.setContent("<!doctype html><body></body>");
  await page.addScriptTag({ content: script });
  const f = await page.evaluate(() => window.pointerBench.run());
  const lines = [
    `pointer track: ${f.samples} samples, 3000 clicks; smoothed to ${f.smoothedSamples} samples`,
    `toPointerTrack                median ${ms(median(f.convertMs))}, worst ${ms(Math.max(...f.convertMs))} of ${f.convertMs.length}`,
    `smoothPointerTrack (0.9)      median ${ms(median(f.smoothMs))}, worst ${ms(Math.max(...f.smoothMs))} of ${f.smoothMs.length}   target: <= 200 ms`,
    `pointerAt, random times       ${f.randomNs.toFixed(0)} ns per lookup`,
    `pointerAt, playback order     ${f.playbackNs.toFixed(0)} ns per lookup; ${(f.frameMs * 1000).toFixed(1)} us per frame of 150 lookups   target: <= 0.1 ms`,
  ];
  console.log(lines.join("\n"));
});
