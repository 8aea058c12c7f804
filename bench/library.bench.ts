import { test, type Page } from "@playwright/test";
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { build } from "vite";
import { WebSocket } from "ws";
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

// The recordings folder as the program keeps it: every take with all eight of its files.
async function folderOfTakes(dir: string, count: number): Promise<void> {
  await mkdir(dir, { recursive: true });
  const start = 1_700_000_000_000;
  for (let i = 0; i < count; i++) {
    const id = `rec-${start + i * 60_000}`;
    const meta = {
      id,
      videoFile: `${id}.mp4`,
      width: 1920,
      height: 1080,
      fps: 60,
      monitor: { x: 0, y: 0, width: 1920, height: 1080 },
      captureKind: "monitor",
      crop: null,
      mic: { file: `${id}.mic.wav`, offsetMs: 20 },
      systemAudio: { file: `${id}.sys.wav`, offsetMs: 25 },
      pauses: [[1000, 2000]],
      startedAtMs: start + i * 60_000,
      durationMs: 30_000,
      firstFrameOffsetMs: 30,
      ...(i % 4 === 0 ? { name: `Take ${i}` } : {}),
    };
    const files: [string, string | Uint8Array][] = [
      [".mp4", new Uint8Array(4096)],
      [".meta.json", JSON.stringify(meta)],
      [
        ".mouse.json",
        JSON.stringify({ samples: [[0, 10, 10, 0]], clicks: [], keys: [] }),
      ],
      [".mic.wav", new Uint8Array(1024)],
      [".sys.wav", new Uint8Array(1024)],
      [".webcam.webm", new Uint8Array(1024)],
      [".webcam.json", JSON.stringify({ startEpochMs: meta.startedAtMs + 40 })],
      [".project.json", JSON.stringify({ kind: "pelko-project", version: 1 })],
    ];
    await Promise.all(
      files.map(([suffix, body]) => writeFile(join(dir, id + suffix), body)),
    );
  }
}

test("library: list_recordings over the socket, 1,000 takes", async () => {
  const { buildDir, privateHome, startHost } =
    await import("../ui/e2e/support/host");
  const binary = join(buildDir, "pelko");
  if (!existsSync(binary)) {
    console.log(
      `list_recordings: not measured, ${binary} is not built (scripts/build, or PELKO_BUILD_DIR)`,
    );
    return;
  }
  const home = await privateHome();
  await folderOfTakes(home.recordings, COUNT);
  const host = await startHost(binary, ["--headless"], { env: home.env });
  try {
    const socket = new WebSocket(
      `${host.origin.replace(/^http/, "ws")}/ipc?label=main`,
      {
        headers: { "X-Pelko-Token": host.secret },
      },
    );
    await new Promise((resolve, reject) =>
      socket.once("open", resolve).once("error", reject),
    );
    let nextId = 1;
    const call = (cmd: string) =>
      new Promise<unknown>((resolve, reject) => {
        const id = nextId++;
        const hear = (data: Buffer) => {
          const message = JSON.parse(String(data)) as {
            id?: number;
            ok: boolean;
            value: unknown;
            error: string;
          };
          if (message.id !== id) return;
          socket.off("message", hear);
          if (message.ok) resolve(message.value);
          else reject(new Error(message.error));
        };
        socket.on("message", hear);
        socket.send(JSON.stringify({ id, cmd, args: {} }));
      });
    const listed = (await call("list_recordings")) as unknown[];
    if (listed.length !== COUNT)
      throw new Error(`listed ${listed.length} of ${COUNT} takes`);
    for (let i = 0; i < 10; i++) await call("list_recordings");
    const times: number[] = [];
    for (let i = 0; i < 200; i++) {
      const started = performance.now();
      await call("list_recordings");
      times.push(performance.now() - started);
    }
    socket.close();
    console.log(
      `list_recordings (${COUNT} takes, 8 files each, pelko --headless): ` +
        `p50 ${quantile(times, 0.5).toFixed(1)} ms p95 ${quantile(times, 0.95).toFixed(1)} ms of ${times.length}   target: <= 50 ms`,
    );
  } finally {
    await host.stop();
    await home.remove();
  }
});
