import { test } from "@playwright/test";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

interface Figure {
  name: string;
  value: unknown;
}

interface Step {
  step: string;
  ms: number;
  frames: number;
}

const repo = join(__dirname, "..");
const TARGET_P95_MS = 16;

function parse(lines: string[]): Figure[] {
  const fail = lines.find((l) => l.startsWith("bench:fail"));
  if (fail) throw new Error(fail);
  return lines
    .filter((l) => l.startsWith("bench:figure "))
    .map((l) => JSON.parse(l.slice(13)) as Figure);
}

// The Qt WebEngine half: the program's engine, through the page runner, in a desktop session of its own.
function inQt(url: string): Promise<Figure[] | string> {
  const runner = join(repo, "build", "bench", "pelko_page_runner");
  if (!existsSync(runner))
    return Promise.resolve("not built (cmake target pelko_page_runner)");
  return new Promise((resolve) => {
    const child = spawn(
      join(repo, "scripts", "desktop-session"),
      [runner, url, "1800"],
      { stdio: ["ignore", "pipe", "inherit"] },
    );
    const lines: string[] = [];
    createInterface({ input: child.stdout! }).on("line", (l) => lines.push(l));
    child.on("exit", (code) => {
      try {
        const figures = parse(lines);
        // Out of time (2) after the timed pass: its figures still stand, the profile is missing.
        resolve(
          code === 0 ||
            (code === 2 && figures.some((f) => f.name === "floor ms"))
            ? figures
            : `runner ended with ${code}: ${lines.slice(-3).join(" | ").slice(0, 400)}`,
        );
      } catch (error) {
        resolve(String(error));
      }
    });
  });
}

const percentile = (v: number[], p: number) =>
  [...v].sort((a, b) => a - b)[
    Math.min(v.length - 1, Math.floor(v.length * p))
  ];

function report(engine: string, figures: Figure[] | string): string[] {
  if (typeof figures === "string") return [`${engine}: ${figures}`];
  const get = (name: string) => figures.find((f) => f.name === name)?.value;
  const frames = get("frame ms") as number[];
  const floor = get("floor ms") as number[];
  const enlarged = get("floor enlarged ms") as number[] | undefined;
  const steps = (get("steps") as Step[] | undefined) ?? [];
  const p95 = percentile(frames, 0.95);
  const slow = frames.filter((v) => v > 1000 / 30).length;
  const ms = (v: number) => v.toFixed(2).padStart(7);
  const total = steps.reduce((sum, s) => sum + s.ms, 0);
  return [
    `${engine} (Chrome ${String(get("engine"))}), ${frames.length} output frames`,
    `  frame     p50 ${ms(percentile(frames, 0.5))} ms  p95 ${ms(p95)} ms  max ${ms(Math.max(...frames))} ms   target: p95 <= ${TARGET_P95_MS} ms  ${p95 <= TARGET_P95_MS ? "ok" : "MISSED"}`,
    // A frame that takes longer than its slot cannot be shown on time in a preview at 30 fps.
    `  frames longer than a 30 fps slot (33.3 ms): ${slow} (${((100 * slow) / frames.length).toFixed(1)} %)`,
    `  floor     p50 ${ms(percentile(floor, 0.5))} ms  p95 ${ms(percentile(floor, 0.95))} ms   (one drawImage of the picture)`,
    ...(enlarged
      ? [
          `  floor     p50 ${ms(percentile(enlarged, 0.5))} ms  p95 ${ms(percentile(enlarged, 0.95))} ms   (the picture enlarged ${String(get("floor enlarged by"))}x at "high", as the card draws it zoomed in): ${String(get("enlarged frames"))} of ${frames.length} frames (${((100 * Number(get("enlarged frames"))) / frames.length).toFixed(1)} %) draw the picture enlarged`,
        ]
      : []),
    steps.length > 0
      ? "  where the time goes (each step flushed at its end):"
      : "  where the time goes: not measured (the runner ran out of time before the profile pass ended)",
    ...[...steps]
      .sort((a, b) => b.ms - a.ms)
      .map(
        (s) =>
          `    ${s.step.padEnd(30)} ${ms(s.ms / s.frames)} ms in ${String(s.frames).padStart(5)} frames  ${((100 * s.ms) / total).toFixed(1).padStart(5)} % of all`,
      ),
  ];
}

test("compositor: the reference edit at 1920x1080, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  // The page's bundler is an ES module; this file loads as CommonJS outside the page's package.
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const served = await buildAndServe(
    join(__dirname, "compose-page"),
    "index.html",
  );
  // Other work on the machine slows every figure alike: the floor, run the same way, shows by how much.
  const load = () =>
    loadavg()
      .map((v) => v.toFixed(1))
      .join(" / ");
  const loadBefore = load();
  try {
    const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt";
    let chromium: Figure[] | string = "left out (PELKO_BENCH_ENGINES)";
    if (engines.includes("chromium")) {
      const lines: string[] = [];
      const done = new Promise<void>((resolve) =>
        page.on("console", (m) => {
          lines.push(m.text());
          if (/^bench:(done|fail)/.test(m.text())) resolve();
        }),
      );
      await page.goto(served.url);
      await done;
      chromium = parse(lines);
    }
    const qt = engines.includes("qt")
      ? await inQt(served.url)
      : "left out (PELKO_BENCH_ENGINES)";
    console.log(
      [
        "compositor: reference edit, 1920x1080, every output frame after 60 warm-up frames, each flushed by a 1x1 getImageData",
        `load average (1 / 5 / 15 min) ${loadBefore} before, ${load()} after, on ${cpus().length} cores`,
        ...report("Chromium", chromium),
        ...report("Qt WebEngine", qt),
      ].join("\n"),
    );
  } finally {
    await served.close();
  }
});
