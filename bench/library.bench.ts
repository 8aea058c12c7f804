import { test, type Page } from "@playwright/test";
import { spawnSync } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import {
  COUNT,
  recordings,
  standInProgram,
  stopProgram,
} from "../ui/e2e/library/program";

const ui = join(__dirname, "..", "ui");
const RUNS = Number(process.env.PELKO_BENCH_RUNS ?? 15);

interface Timing {
  firstPaint: number;
  laidOut: number;
}

// From the navigation's start: the first paint, and the frame after the one whose layout holds
// every tile (the first frame that shows them).
async function navigate(page: Page, origin: string): Promise<Timing> {
  await page.goto(`${origin}/index.html`);
  return page.evaluate(
    (count) =>
      new Promise<Timing>((resolve) => {
        const look = () => {
          if (
            document.querySelectorAll(".rec-grid .rec-tile:not(.rec-skeleton)")
              .length < count
          ) {
            requestAnimationFrame(look);
            return;
          }
          document.querySelector(".rec-grid")!.getBoundingClientRect();
          requestAnimationFrame(() => {
            const laidOut = performance.now();
            const paint =
              performance.getEntriesByName("first-paint")[0] ??
              performance.getEntriesByName("first-contentful-paint")[0];
            resolve({
              firstPaint: paint ? paint.startTime : Number.NaN,
              laidOut,
            });
          });
        };
        look();
      }),
    COUNT,
  );
}

const quantile = (v: number[], q: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(q * v.length))
  ];
const ms = (v: number) => `${v.toFixed(0).padStart(4)} ms`;

test("library: 1,000 recordings, empty and full thumbnail cache", async ({
  browser,
}) => {
  const work = await mkdtemp(join(tmpdir(), "pelko-library-bench-"));
  const dist = join(work, "dist");
  const video = join(work, "take.mp4");
  const made = spawnSync("ffmpeg", [
    ...[
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      "testsrc=size=1280x720:rate=30:duration=2",
    ],
    ...[
      "-c:v",
      "libx264",
      "-pix_fmt",
      "yuv420p",
      "-movflags",
      "+faststart",
      video,
    ],
  ]);
  if (made.status !== 0) throw new Error(`ffmpeg failed: ${made.stderr}`);
  await build({
    configFile: join(ui, "vite.config.ts"),
    root: ui,
    logLevel: "warn",
    build: { outDir: dist, emptyOutDir: true },
  });
  const now = Date.now();
  const list = recordings(now);
  const program = await standInProgram(dist, video, list);
  // One JPEG of the right size for each of the newest recordings, as the cache holds them (at most 200).
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.route("https://**/*", (route) => route.abort());
  await page.addInitScript((origin) => {
    (window as unknown as { __PELKO_RUNTIME__: unknown }).__PELKO_RUNTIME__ =
      Object.freeze({ label: "main", origin });
  }, program.origin);
  await page.goto(`${program.origin}/index.html`);
  const thumbs = await page.evaluate(() => {
    const canvas = document.createElement("canvas");
    canvas.width = 480;
    canvas.height = 270;
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = "#3a57a5";
    ctx.fillRect(0, 0, 480, 270);
    return canvas.toDataURL("image/jpeg", 0.72);
  });
  const cache = JSON.stringify(
    Object.fromEntries(list.slice(0, 200).map((e) => [e.id, thumbs])),
  );
  const release = JSON.stringify({ at: now, version: "", url: "", notes: "" });

  const results: Record<string, Timing[]> = { empty: [], full: [] };
  for (let run = 0; run < RUNS; run++) {
    for (const kind of ["empty", "full"] as const) {
      await page.evaluate(
        ([key, value, releaseRecord]) => {
          localStorage.clear();
          localStorage.setItem("pelko.update.check", releaseRecord);
          if (value) localStorage.setItem(key, value);
        },
        ["pelko.thumbs.v1", kind === "full" ? cache : "", release],
      );
      results[kind].push(await navigate(page, program.origin));
    }
  }
  await context.close();
  await stopProgram(program);
  await rm(work, { recursive: true, force: true });

  const lines = [
    `library: ${COUNT} recordings, ${RUNS} navigations per case (Chromium, built page, stand-in program)`,
  ];
  for (const kind of ["empty", "full"] as const) {
    // A navigation that Chromium reported no paint entry for leaves the paint figures.
    const paint = results[kind]
      .map((t) => t.firstPaint)
      .filter((t) => !Number.isNaN(t));
    const laid = results[kind].map((t) => t.laidOut);
    lines.push(
      `${kind} cache   first paint p50 ${ms(quantile(paint, 0.5))} p95 ${ms(quantile(paint, 0.95))}   ` +
        `tiles laid out p50 ${ms(quantile(laid, 0.5))} p95 ${ms(quantile(laid, 0.95))}   target: <= 300 ms`,
    );
  }
  console.log(lines.join("\n"));
});
