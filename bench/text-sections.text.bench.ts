import { test } from "@playwright/test";
import { join } from "node:path";
import type { TextOverlaysApi } from "../ui/e2e/text/overlays-entry";

declare global {
  interface Window {
    textOverlays: TextOverlaysApi;
  }
}

interface Row {
  name: string;
  p50: number;
  p95: number;
  target: number;
}

const TEXT = "Ship faster with *fewer* clicks each day"; // 40 characters, one accent word

test("text overlays: each look mid-entrance, 40 characters, 1920x1080", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const served = await buildAndServe(
    join(__dirname, "..", "ui", "e2e", "text"),
    "overlays.html",
  );
  try {
    await page.goto(served.url);
    await page.waitForFunction(() => window.textOverlays !== undefined);
    const rows = await page.evaluate(async (text) => {
      const T = window.textOverlays;
      const looks = T.textLooks.map((l) => ({ ...T.fromLook(l.key), text }));
      await T.loadFaces(looks);
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [1920, 1080];
      const ctx = canvas.getContext("2d")!;
      // A 1-pixel read makes the canvas raster what was recorded, so the time is the drawing's.
      const frame = (draw: () => void) => {
        ctx.fillStyle = "#3a4150";
        ctx.fillRect(0, 0, 1920, 1080);
        ctx.getImageData(0, 0, 1, 1);
        const t0 = performance.now();
        draw();
        ctx.getImageData(0, 0, 1, 1);
        return performance.now() - t0;
      };
      const stats = (v: number[]) => {
        const s = [...v].sort((a, b) => a - b);
        return {
          p50: s[Math.floor(s.length * 0.5)],
          p95: s[Math.min(s.length - 1, Math.floor(s.length * 0.95))],
        };
      };
      const FRAMES = 60;
      const out: { name: string; p50: number; p95: number; target: number }[] =
        [];
      for (const o of looks) {
        const heavy = o.anim === "blur" || o.anim === "words";
        const times: number[] = [];
        // Warm-up, then frames spread over the middle of the entrance (30 to 70 %).
        for (let i = -5; i < FRAMES; i++) {
          const t =
            o.start + o.animDur * (0.3 + (0.4 * Math.max(0, i)) / FRAMES);
          const ms = frame(() =>
            T.drawTextOverlay(ctx, 1920, 1080, o, t, T.env),
          );
          if (i >= 0) times.push(ms);
        }
        out.push({
          name: `${o.look} (${o.anim})`,
          ...stats(times),
          target: heavy ? 40 : 8,
        });
      }
      // The first frames of a blur entrance, where its radius is widest: the neon look as it
      // comes, and at the big number's size for scale (no target of its own).
      for (const size of [0.09, 0.24]) {
        const o = { ...T.fromLook("neon"), text, size };
        const times: number[] = [];
        for (let i = -5; i < FRAMES; i++) {
          const t = o.start + (Math.max(0, i) % 6) / 60;
          const ms = frame(() =>
            T.drawTextOverlay(ctx, 1920, 1080, o, t, T.env),
          );
          if (i >= 0) times.push(ms);
        }
        out.push({
          name: `blur cut-in, size ${size}`,
          ...stats(times),
          target: size < 0.1 ? 40 : 0,
        });
      }
      return out;
    }, TEXT);
    const pad = Math.max(...rows.map((r: Row) => r.name.length));
    const lines = rows.map(
      (r: Row) =>
        `${r.name.padEnd(pad)}  p50 ${r.p50.toFixed(2).padStart(6)} ms  p95 ${r.p95.toFixed(2).padStart(6)} ms   ` +
        (r.target > 0
          ? `target: <= ${r.target} ms${r.p95 > r.target ? "   OVER" : ""}`
          : "for scale"),
    );
    console.log(
      [
        "text overlays at 1920x1080, 40 characters, Chromium (software canvas)",
        ...lines,
      ].join("\n"),
    );
  } finally {
    await served.close();
  }
});
