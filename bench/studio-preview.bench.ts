import { test } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { readFileSync, symlinkSync, unlinkSync } from "node:fs";
import { join } from "node:path";
import { figuresInQt, pageFigures, type PageFigure } from "./qt-page";

type Figure = PageFigure<number | number[] | string>;

const ID = "rec-1700000000000";
const TARGET_DROPPED = 0.01;

const percentile = (v: number[], p: number) =>
  v.length === 0
    ? Number.NaN
    : [...v].sort((a, b) => a - b)[
        Math.min(v.length - 1, Math.floor(v.length * p))
      ];
const loadAverage = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

const SIZES = ["800x450", "1296x729", "1920x1080"];

function report(engine: string, figures: Figure[] | string): string[] {
  if (typeof figures === "string") return [`${engine}: ${figures}`];
  const version = figures.find((f) => f.name === "engine")?.value as string;
  return SIZES.flatMap((size) => reportSize(engine, version, size, figures));
}

function reportSize(
  engine: string,
  version: string,
  size: string,
  figures: Figure[],
): string[] {
  const get = <T>(name: string) =>
    figures.find((f) => f.name === `${size} ${name}`)?.value as T;
  const ms = (v: number) => v.toFixed(2).padStart(6);
  const picture = get<number[]>("picture ms");
  const section = get<number[]>("section ms");
  const gaps = get<number[]>("display frame ms");
  const timeline = get<number[]>("timeline ms");
  const slots = get<number>("slots");
  const dropped = get<number>("dropped");
  const share = dropped / Math.max(1, slots);
  // Runs of missed slots as "from-to" output seconds, for where the time went.
  const runs: string[] = [];
  for (const slot of get<number[]>("dropped slots")) {
    const last = runs[runs.length - 1];
    const [from, to] = last
      ? last.split("-").map(Number)
      : [Number.NaN, Number.NaN];
    if (slot === to + 1) runs[runs.length - 1] = `${from}-${slot}`;
    else runs.push(`${slot}-${slot}`);
  }
  const where = runs
    .map((r) =>
      r
        .split("-")
        .map((n) => (Number(n) / 30).toFixed(2))
        .join(".."),
    )
    .join(" ");
  const elapsed = get<number>("elapsed ms") / 1000;
  const fps = get<number>("drawn") / elapsed;
  return [
    `${engine} (Chrome ${version}) at ${size}: ${get<number>("seconds")} s of output in ${elapsed.toFixed(2)} s`,
    `  preview         ${fps.toFixed(1)} fps (frames drawn), ${(get<number>("display frames") / elapsed).toFixed(1)} display frames a second (between them p50 ${ms(percentile(gaps, 0.5))} ms, p95 ${ms(percentile(gaps, 0.95))} ms, max ${ms(Math.max(...gaps))} ms)`,
    `  floor           ${get<number>("floor fps").toFixed(1)} fps (the playing video drawn bare onto the same canvas, 5 s)`,
    `  dropped         ${dropped} of ${slots} output slots at 30 fps never drawn (${(100 * share).toFixed(2)} %)   target: <= ${100 * TARGET_DROPPED} %  ${share <= TARGET_DROPPED ? "ok" : "MISSED"}`,
    ...(runs.length ? [`    missed at (output s): ${where}`] : []),
    `  frame callback  p50 ${ms(percentile(get<number[]>("loop ms"), 0.5))} ms  p95 ${ms(percentile(get<number[]>("loop ms"), 0.95))} ms  (playback.frame: decisions, media sync and drawing)`,
    `  composeFrame    p50 ${ms(percentile(picture, 0.5))} ms  p95 ${ms(percentile(picture, 0.95))} ms  in ${picture.length} frames (the call, unflushed)`,
    `  drawSection     p50 ${ms(percentile(section, 0.5))} ms  p95 ${ms(percentile(section, 0.95))} ms  in ${section.length} frames`,
    `  timeline        p50 ${ms(percentile(timeline, 0.5))} ms  p95 ${ms(percentile(timeline, 0.95))} ms  in ${timeline.length} playhead updates (its React render, in the same frame)`,
  ];
}

test("studio preview: the reference edit playing at the window's canvas sizes and at 1920x1080, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    {
      encoding: "utf8",
    },
  ).trim();
  const meta = JSON.parse(
    readFileSync(join(folder, `${ID}.meta.json`), "utf8"),
  );
  const webcamTiming = JSON.parse(
    readFileSync(join(folder, `${ID}.webcam.json`), "utf8"),
  );
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const server = await buildAndServe(
    join(__dirname, "studio-preview-page"),
    "index.html",
  );
  // The recording's files beside the page, on its origin, as the program's asset protocol serves them.
  symlinkSync(folder, join(server.outDir, "media"));
  const query = new URLSearchParams({
    video: `media/${ID}.mp4`,
    webcam: `media/${ID}.webcam.webm`,
    webcamStart: String(
      (webcamTiming.startEpochMs - meta.startedAtMs - meta.firstFrameOffsetMs) /
        1000,
    ),
    mic: `media/${meta.mic.file}`,
    micStart: String((meta.mic.offsetMs - meta.firstFrameOffsetMs) / 1000),
    seconds: process.env.PELKO_BENCH_SECONDS ?? "20",
    sizes: SIZES.join(","),
  });
  const url = `${server.url}?${query}`;
  try {
    const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt";
    const before = loadAverage();
    let chromium: Figure[] | string = "left out (PELKO_BENCH_ENGINES)";
    if (engines.includes("chromium")) {
      const lines: string[] = [];
      const done = new Promise<void>((resolve) =>
        page.on("console", (m) => {
          lines.push(m.text());
          if (/^bench:(done|fail)/.test(m.text())) resolve();
        }),
      );
      page.on("pageerror", (error) =>
        lines.push(`bench:fail ${String(error)}`),
      );
      await page.goto(url);
      await Promise.race([
        done,
        new Promise((resolve) => page.on("pageerror", resolve)),
      ]);
      chromium = pageFigures<number | number[] | string>(lines);
    }
    const qt = engines.includes("qt")
      ? await figuresInQt<number | number[] | string>(url)
      : "left out (PELKO_BENCH_ENGINES)";
    console.log(
      [
        "studio preview: reference edit from output 0, recording 1920x1080 30 fps in a video element, webcam and microphone beside it, on canvases of 800x450 (the default window), 1296x729 (maximised on 1920x1080) and 1920x1080",
        ...report("Chromium", chromium),
        ...report("Qt WebEngine", qt),
        `load average (1, 5, 15 min): before ${before}, after ${loadAverage()}`,
      ].join("\n"),
    );
  } finally {
    // The link goes first, so that removing the built page leaves the recording alone.
    unlinkSync(join(server.outDir, "media"));
    await server.close();
  }
});
