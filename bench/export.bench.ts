import { test, type Page } from "@playwright/test";
import { execFile, execFileSync } from "node:child_process";
import { createReadStream, existsSync, readFileSync } from "node:fs";
import { mkdtemp, open, readFile, rm, stat } from "node:fs/promises";
import {
  createServer,
  type IncomingMessage,
  type ServerResponse,
} from "node:http";
import { cpus, tmpdir } from "node:os";
import { basename, extname, join, normalize } from "node:path";
import { promisify } from "node:util";
import { WebSocketServer } from "ws";
import { referenceProject } from "../ui/src/testing/reference";
import { TICKS_PER_SECOND, processTree, startProgram } from "./program";
import { memoryDumps } from "./memory-dump";
import { figuresInQt, pageFigures, type PageFigure } from "./qt-page";

type Figure = PageFigure<unknown>;

// Targets on 8 cores at a load of at most 3. On fewer cores the speeds print without a verdict
// beside their ratios (to the encode-only limit, to the engine), which are still judged.
const TARGET_CORES = 8;
const QUIET_LOAD = 3;
const TIMELINE_S = 5;
const TARGET_RATIO = 0.3;
const TARGET_REALTIME = 2;
const TARGET_REALTIME_DEFAULTS = 1;
const TARGET_REALTIME_QT = 0.5;
const TARGET_PEAK_BYTES = 1.5 * 1024 ** 3;
const TARGET_PEAK_BYTES_QT = 2 * 1024 ** 3;
const TARGET_PROGRAM_SHARE = 0.9;
const TARGET_PROGRAM_CORES = 0.3;
const run = promisify(execFile);
const cores = cpus().length;

const EDITS: Record<string, string> = {
  reference: "the reference edit",
  user: "the user's edit (a zoom following the pointer with motion blur, a privacy blur, a section card, a 2x clip)",
  defaults:
    "the user's edit at the dialog's defaults (native size, 60 fps, high, sharpen subtle)",
  long: "the user's edit of the long take",
};

/** When to dump the engine's memory, in seconds from the page's load: PELKO_BENCH_MEMDUMP (1: at 25 s). */
const dumpTimes = () => {
  const asked = process.env.PELKO_BENCH_MEMDUMP ?? "";
  if (asked === "" || asked === "0") return [];
  return asked === "1" ? [25] : asked.split(",").map(Number);
};

const load = async () =>
  (await readFile("/proc/loadavg", "utf8")).split(" ").slice(0, 3).join(" ");

/**
 * Before each run, the load the last one left (its own workers' and encoder's) is let fall to the
 * quiet bound, for up to 90 s: runs back to back otherwise start busy and are no evidence.
 */
async function settle(): Promise<void> {
  const until = Date.now() + 90_000;
  while (
    Number((await load()).split(" ")[0]) > QUIET_LOAD &&
    Date.now() < until
  )
    await new Promise((r) => setTimeout(r, 2000));
}

/** A verdict, and why it is no evidence when the machine was busy or smaller than the targets' one. */
function verdict(
  ok: boolean,
  loads: string[],
  kind: "speed" | "share" = "share",
): string {
  const busiest = Math.max(...loads.map((l) => Number(l.split(" ")[0])));
  if (kind === "speed" && cores < TARGET_CORES)
    return `not judged (${cores} cores; the target is for ${TARGET_CORES}: see the ratio)`;
  const word = ok ? "ok" : "MISSED";
  return busiest > QUIET_LOAD
    ? `${word} (load ${busiest} > ${QUIET_LOAD}: not evidence)`
    : word;
}

/**
 * PSS of a process tree, and each process's CPU ticks, sampled every 250 ms. With `engineWord`,
 * the processes of the tree whose command line holds it, and theirs below them, are told apart.
 */
function watchProcesses(
  root: () => number | null,
  {
    withRoot = true,
    engineWord,
  }: { withRoot?: boolean; engineWord?: string } = {},
) {
  let peakBytes = 0;
  // The peak's PSS by kind of process.
  let peakParts = new Map<string, number>();
  // The whole PSS every TIMELINE_S seconds: where in the run the peak falls.
  const timeline: [number, number][] = [];
  let running = true;
  const first = new Map<number, number>();
  const last = new Map<number, number>();
  const engine = new Set<number>();
  const engineNames = new Set<string>();
  // What each process is, read while it runs: its program and its --type.
  const kinds = new Map<number, string>();
  const started = Date.now();
  let sampled = false;
  const sample = async () => {
    const top = root();
    if (top === null) return;
    const tree = processTree(top).filter((p) => withRoot || p !== top);
    if (engineWord)
      for (const p of tree) {
        if (engine.has(p)) continue;
        const line = commandLine(p);
        // The engine's helpers may hang from the program rather than from it; they run its executable.
        if (line.includes(engineWord)) {
          engineNames.add(programName(line));
          for (const below of processTree(p)) engine.add(below);
        } else if (engineNames.has(programName(line))) engine.add(p);
      }
    let sum = 0;
    const parts = new Map<string, number>();
    for (const p of tree) {
      const [rollup, statLine] = await Promise.all([
        readFile(`/proc/${p}/smaps_rollup`, "utf8").catch(() => ""),
        readFile(`/proc/${p}/stat`, "utf8").catch(() => ""),
      ]);
      const pss = /^Pss:\s+(\d+) kB/m.exec(rollup);
      if (pss) sum += Number(pss[1]) * 1024;
      if (statLine) {
        const fields = statLine.slice(statLine.lastIndexOf(")") + 2).split(" ");
        const ticks = Number(fields[11]) + Number(fields[12]);
        // A process there at the first reading counts from then; a later one from its start.
        if (!first.has(p)) first.set(p, sampled ? 0 : ticks);
        if (!kinds.has(p)) {
          const line = commandLine(p);
          const type = /--type=([\w-]+)/.exec(line)?.[1];
          const name = engine.has(p) ? "engine" : programName(line);
          kinds.set(p, `${name}${type ? ` ${type}` : ""}`);
        }
        last.set(p, ticks);
      }
      const kind = kinds.get(p) ?? "?";
      if (pss) parts.set(kind, (parts.get(kind) ?? 0) + Number(pss[1]) * 1024);
    }
    sampled = true;
    if (sum > peakBytes) [peakBytes, peakParts] = [sum, parts];
    const at = (Date.now() - started) / 1000;
    if (at >= timeline.length * TIMELINE_S) timeline.push([at, sum]);
  };
  const ready = sample();
  const loop = (async () => {
    await ready;
    while (running) {
      await new Promise((r) => setTimeout(r, 250));
      await sample();
    }
  })();
  return {
    /** The first reading is taken. */
    ready,
    async stop() {
      running = false;
      await loop;
      const seconds = (Date.now() - started) / 1000;
      /** Cores used meanwhile by the processes `pick` chooses. */
      const coresOf = (pick: (pid: number) => boolean) => {
        let ticks = 0;
        for (const [p, t] of last)
          if (pick(p)) ticks += t - (first.get(p) ?? 0);
        return ticks / TICKS_PER_SECOND / seconds;
      };
      /** The same by kind of process, busiest first. */
      const coresByKind = (pick: (pid: number) => boolean) => {
        const byKind = new Map<string, number>();
        for (const [p, t] of last)
          if (pick(p)) {
            const kind = kinds.get(p) ?? "?";
            byKind.set(kind, (byKind.get(kind) ?? 0) + t - (first.get(p) ?? 0));
          }
        return [...byKind]
          .filter(([, t]) => t > 0)
          .sort((a, b) => b[1] - a[1])
          .map(
            ([k, t]) => `${k} ${(t / TICKS_PER_SECOND / seconds).toFixed(2)}`,
          )
          .join(", ");
      };
      const peakByKind = [...peakParts]
        .sort((a, b) => b[1] - a[1])
        .map(([k, b]) => `${k} ${(b / 1024 ** 2).toFixed(0)}`)
        .join(", ");
      return {
        peakBytes,
        peakByKind,
        timeline: timeline
          .map(([t, b]) => `${t.toFixed(0)} s ${(b / 1024 ** 2).toFixed(0)}`)
          .join(", "),
        coresOf,
        coresByKind,
        isEngine: (pid: number) => engine.has(pid),
      };
    },
  };
}

const commandLine = (pid: number) => {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8");
  } catch {
    return "";
  }
};

/** The executable's name at the head of a command line (which Chromium's helpers rewrite as one string). */
const programName = (line: string) => basename(line.split(/[\0 ]/)[0] ?? "");

/** The first process below `root` whose command line holds `word`. */
const findBelow = (root: number, word: string): number | null =>
  processTree(root).find((p) => p !== root && commandLine(p).includes(word)) ??
  null;

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff": "font/woff",
  ".woff2": "font/woff2",
  ".mp4": "video/mp4",
  ".webm": "video/webm",
  ".wav": "audio/wav",
};

/** One origin for the built page, the takes (with ranges; the first folder holding a name) and the export's file. */
async function serve(pageDir: string, mediaDirs: string[], sinkFile: string) {
  let sink: Awaited<ReturnType<typeof open>> | null = null;
  const answer = async (request: IncomingMessage, response: ServerResponse) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    if (url.pathname.startsWith("/sink/")) {
      const body: Buffer[] = [];
      for await (const part of request) body.push(part as Buffer);
      if (url.pathname === "/sink/begin") sink = await open(sinkFile, "w");
      else if (url.pathname === "/sink/end")
        await sink?.close().then(() => (sink = null));
      else if (url.pathname === "/sink/abort") {
        await sink?.close().then(() => (sink = null));
        await rm(sinkFile, { force: true });
      }
      response.writeHead(200).end();
      return;
    }
    const media = url.pathname.startsWith("/media/");
    const file = media
      ? (mediaDirs
          .map((dir) => join(dir, basename(url.pathname)))
          .find((f) => existsSync(f)) ?? "")
      : join(
          pageDir,
          normalize(url.pathname === "/" ? "/index.html" : url.pathname),
        );
    const size = (await stat(file)).size;
    const type = TYPES[extname(file)] ?? "application/octet-stream";
    const match = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range ?? "");
    if (match) {
      const from = Number(match[1]);
      if (from >= size)
        return void response
          .writeHead(416, { "content-range": `bytes */${size}` })
          .end();
      const to = match[2] ? Math.min(size - 1, Number(match[2])) : size - 1;
      response.writeHead(206, {
        "content-type": type,
        "content-range": `bytes ${from}-${to}/${size}`,
        "content-length": String(to - from + 1),
        "accept-ranges": "bytes",
      });
      createReadStream(file, { start: from, end: to }).pipe(response);
      return;
    }
    response.writeHead(200, {
      "content-type": type,
      "content-length": String(size),
      "accept-ranges": "bytes",
    });
    createReadStream(file).pipe(response);
  };
  const server = createServer(
    (request, response) =>
      void answer(request, response).catch(() => response.writeHead(404).end()),
  );
  // The file's pieces come over a WebSocket, as the engine's come to the program: a fetch per
  // 4 MiB piece takes Chromium about 180 ms, a binary frame about 50.
  const pieces = new WebSocketServer({ server, path: "/sink/pieces" });
  pieces.on("connection", (socket) => {
    let written = Promise.resolve();
    socket.on("message", (data: Buffer) => {
      written = written
        .then(() => sink!.write(data, 0, data.byteLength, null))
        .then(
          () => socket.send("ok"),
          (error: unknown) => socket.send(String(error)),
        );
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string")
    throw new Error("benchmark server has no port");
  return {
    url: (edit: string, seconds: number) =>
      `http://127.0.0.1:${address.port}/index.html?edit=${edit}&seconds=${seconds}&canvas=${process.env.PELKO_BENCH_CANVAS ?? "default"}&only=${process.env.PELKO_BENCH_ONLY ?? ""}${process.env.PELKO_BENCH_WORKERS ? `&workers=${process.env.PELKO_BENCH_WORKERS}` : ""}${process.env.PELKO_BENCH_SETTINGS ? `&settings=${process.env.PELKO_BENCH_SETTINGS}` : ""}`,
    close: () =>
      new Promise<void>(
        (resolve) => (
          server.closeAllConnections(),
          server.close(() => resolve())
        ),
      ),
  };
}

/** What a viewer gets of the file: its streams, every frame counted and decoded. */
async function probe(file: string): Promise<string> {
  try {
    const { stdout } = await run("ffprobe", [
      ...[
        "-v",
        "error",
        "-count_frames",
        "-show_entries",
        "stream=codec_name,profile,width,height,nb_read_frames,duration",
      ],
      ...["-of", "compact=p=0:nk=0", file],
    ]);
    const { stderr } = await run("ffmpeg", [
      "-v",
      "error",
      "-i",
      file,
      "-f",
      "null",
      "-",
    ]);
    const streams = stdout.trim().split("\n").join(" | ");
    return `${streams} | decode errors: ${stderr.trim() === "" ? "none" : stderr.trim().split("\n").length}`;
  } catch (error) {
    return `ffprobe failed: ${String(error)}`;
  }
}

interface Run {
  engine: string;
  edit: string;
  figures: Figure[] | string;
  probed: string;
  peakBytes: number;
  /** The peak by kind of process, in MB, largest first. */
  peakByKind: string;
  /** The PSS through the run, in MB. */
  timeline: string;
  loads: [string, string];
}

const realtimeTarget = (run: Run, isQt: boolean) =>
  isQt
    ? TARGET_REALTIME_QT
    : run.edit === "defaults"
      ? TARGET_REALTIME_DEFAULTS
      : TARGET_REALTIME;

function report(run: Run): string[] {
  const { engine, figures, probed, peakBytes, peakByKind, loads } = run;
  const isQt = engine === "Qt WebEngine";
  if (typeof figures === "string")
    return [`${engine}, ${EDITS[run.edit]}: ${figures}`];
  const get = <T>(name: string) =>
    figures.find((f) => f.name === name)?.value as T;
  const ahead =
    get<{ workers: number; fps: number; workerMs: number }[]>("compose ahead");
  const aheadLine =
    ahead &&
    `  compose ahead on OffscreenCanvas workers (painted pictures, frames handed to VideoFrames in order; ${get<number>("cores")} cores): ${ahead
      .map(
        (a) =>
          `${a.workers} worker${a.workers > 1 ? "s" : ""} ${a.fps.toFixed(1)} fps (${a.workerMs.toFixed(1)} ms a frame in a worker)`,
      )
      .join(" · ")}`;
  if (get("frames") === undefined)
    return [`${engine} (Chrome ${get<string>("engine")})`, aheadLine ?? ""];
  const settings = get<{
    width: number;
    height: number;
    fps: number;
    quality: string;
    sharpen: number;
  }>("settings");
  const exportFps = get<number>("export fps");
  const limitFps = get<number>("encode-only fps");
  const ratio = exportFps / limitFps;
  const realtime = get<number>("realtime");
  const profile = get<Record<string, number>>("profile");
  const stages = get<{ stage: string; at: number }[]>("stages");
  const f1 = (v: number) => v.toFixed(1);
  const peakTarget = isQt ? TARGET_PEAK_BYTES_QT : TARGET_PEAK_BYTES;
  const speedTarget = realtimeTarget(run, isQt);
  return [
    `${engine} (Chrome ${get<string>("engine")}), ${EDITS[run.edit]}: ${settings.width}x${settings.height}, ${settings.fps} fps, ${settings.quality}, sharpen ${settings.sharpen}; ${get<string>("encoder")} ${get<string>("codec")}, ${get<string>("source")} source, ${(get<number>("bitrate") / 1e6).toFixed(1)} Mbit/s asked, ${get<string>("canvas")} canvas`,
    `  export        ${get<number>("frames")} frames (${f1(get<number>("output s"))} s of video) in ${f1(get<number>("export s"))} s: ${f1(exportFps)} fps, ${realtime.toFixed(2)}x real time   target: >= ${speedTarget}x  ${verdict(realtime >= speedTarget, loads, "speed")}`,
    `  composing     ${get<number>("workers") > 0 ? `${get<number>("workers")} workers` : "on the page"} (${get<number>("cores")} cores); webcam ${get<boolean>("webcam decoded") ? "decoded in order" : "seeked or none"}`,
    `  peak memory   ${(peakBytes / 1024 ** 2).toFixed(0)} MB (PSS of ${isQt ? "the page runner and its web engine's processes" : "the browser's processes"})   target: <= ${(peakTarget / 1024 ** 2).toFixed(0)} MB  ${verdict(peakBytes <= peakTarget, loads)}`,
    `                at its peak by process (MB): ${peakByKind}`,
    `                through the run (MB): ${run.timeline}`,
    allocationLine(get("allocations"), settings, get<number>("workers")),
    `  load          ${loads[0]} before, ${loads[1]} after (/proc/loadavg; a figure taken at a load above ${QUIET_LOAD} is not evidence)`,
    `  encode-only   ${f1(limitFps)} fps over ${get<number>("encode-only frames")} blank frames`,
    `  ratio         ${ratio.toFixed(2)}${isQt ? "" : `   target: >= ${TARGET_RATIO}  ${verdict(ratio >= TARGET_RATIO, loads)}`}`,
    `  frame loop    ${Object.entries(profile)
      .map(([k, v]) => `${k} ${f1(v)} s`)
      .join(
        " · ",
      )}  (${get<string>("summary")}); of the decode phase the recording's frames took ${f1(get<number>("frame source s"))} s`,
    captureLine(get<CaptureParts>("capture parts")),
    `  stages        ${stages.map((s, i) => `${s.stage} ${f1(((stages[i + 1]?.at ?? get<number>("export s") * 1000) - s.at) / 1000)} s`).join(" · ")}`,
    timeLeftLine(
      get<{ at: number; estimateS: number; actualS: number }>(
        "first time left",
      ),
      (ok) => verdict(ok, loads),
    ),
    `  file          ${(get<number>("bytes") / 1_048_576).toFixed(1)} MB: ${probed}`,
    ...(aheadLine ? [aheadLine] : []),
    ...get<string[]>("logs").map((l) => `  log           ${l}`),
  ];
}

interface Allocations {
  warmUp: number;
  frames: number;
  pixels: number;
  firstUses: number;
  bytes: number;
  byKind: Record<string, number>;
  duringWarmUp: number;
  countingWorkers: number;
}

// Frame-sized buffers made after warm-up, a frame, on the page and in the composing workers.
function allocationLine(
  a: Allocations | undefined,
  size: { width: number; height: number },
  workers: number,
): string {
  if (!a) return "  allocations   not counted";
  if (a.countingWorkers < workers)
    return `  allocations   not counted: ${a.countingWorkers} of the ${workers} composing workers ran the counting script`;
  const perFrame = (n: number) => (a.frames > 0 ? n / a.frames : 0).toFixed(2);
  const kinds = (bytes: boolean) =>
    Object.entries(a.byKind)
      .filter(([k]) => k.includes("bytes:") === bytes)
      .map(([k, n]) => `${k.replace("bytes:", "")} ${n}`)
      .join(", ");
  return [
    `  allocations   ${perFrame(a.pixels)} frame-sized buffers a frame: ${a.pixels} made again over the ${a.frames} frames after the first ${a.warmUp} (canvases made or resized, ImageData, ImageBitmaps, pixel arrays of at least a quarter of ${size.width}x${size.height}, on the page and in the workers, made again where their realm had made one before${kinds(false) ? `: ${kinds(false)}` : ""}; ${a.firstUses} made for the first time, as a later layer starts, and kept; ${a.duringWarmUp} of all kinds during warm-up)   target: 0  ${a.pixels === 0 ? "ok" : "MISSED"}`,
    `                and ${perFrame(a.bytes)} byte buffers a frame of at least a quarter frame of RGBA: ${a.bytes}${kinds(true) ? ` (${kinds(true)})` : ""}: the muxer's buffer as it grows, or the file's 4 MiB pieces when it is streamed`,
  ].join("\n");
}

interface CaptureParts {
  snapshot: Record<string, { s: number; n: number }>;
  handOff: number;
  videoFrame: number;
  encode: number;
}

// The capture phase by the calls it is made of, timed on the page.
function captureLine(parts: CaptureParts | undefined): string {
  if (!parts) return "  capture       not split";
  const f1 = (v: number) => v.toFixed(1);
  const snapshots = Object.entries(parts.snapshot)
    .map(([kind, { s, n }]) => `${kind} ${f1(s)} s (${n})`)
    .join(", ");
  return `  capture       snapshots for the workers ${snapshots || "none"} · jobs posted ${f1(parts.handOff)} s · VideoFrame of the composed picture ${f1(parts.videoFrame)} s · encode calls ${f1(parts.encode)} s (where a GPU frame is read back, waiting for it to be drawn)`;
}

// The first "… left" the dialog shows, beside the time the render really had left then.
function timeLeftLine(
  first: { at: number; estimateS: number; actualS: number } | undefined,
  ok: (v: boolean) => string,
): string {
  if (!first) return "  time left     no estimate was shown";
  const off = Math.abs(first.estimateS - first.actualS) / first.actualS;
  return `  time left     first shown ${first.estimateS} s at ${(first.at / 1000).toFixed(1)} s; the render had ${first.actualS.toFixed(1)} s left (${Math.round(off * 100)} % off)   target: within 50 %  ${ok(off <= 0.5)}`;
}

/** Frames the file holds, counted by decoding it (0 when it cannot be read). */
async function framesOf(file: string): Promise<number> {
  try {
    const { stdout } = await run("ffprobe", [
      ...["-v", "error", "-select_streams", "v:0", "-count_frames"],
      ...["-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", file],
    ]);
    return Number(stdout.trim()) || 0;
  } catch {
    return 0;
  }
}

/** One edit exported in Playwright's Chromium (the engine the program starts), its page loaded afresh. */
async function inChromium(
  page: Page,
  url: string,
  edit: string,
  sinkFile: string,
): Promise<Run> {
  await rm(sinkFile, { force: true });
  const lines: string[] = [];
  let ended = () => {};
  const done = new Promise<void>((resolve) => (ended = resolve));
  const onConsole = (m: { text(): string }) => {
    lines.push(m.text());
    // Progress and warnings as they come, so a stalled run shows where it is.
    if (/^bench:progress|^\[export\]/.test(m.text())) console.log(m.text());
    if (/^bench:(done|fail)/.test(m.text())) ended();
  };
  page.on("console", onConsole);
  const loadBefore = await load();
  // The browser's processes, below this runner (the runner itself left out).
  const watch = watchProcesses(() => process.pid, { withRoot: false });
  const dumps = dumpTimes().length
    ? await memoryDumps(page.context().browser()!, dumpTimes())
    : null;
  await page.goto(url);
  let last = lines.length;
  const stalled = setInterval(() => {
    if (lines.length === last)
      void page
        .evaluate(() =>
          (window as unknown as { benchTrace?: string[] }).benchTrace?.slice(
            -12,
          ),
        )
        .then((t) =>
          console.log(
            `bench: no progress for 30 s; last calls: ${JSON.stringify(t)}`,
          ),
        )
        .catch(() => {});
    last = lines.length;
  }, 30_000);
  await done;
  clearInterval(stalled);
  page.off("console", onConsole);
  const { peakBytes, peakByKind, timeline } = await watch.stop();
  await dumps?.stop();
  const loadAfter = await load();
  // The next run starts from an empty page, its memory its own.
  await page.goto("about:blank");
  let figures: Figure[] | string;
  try {
    figures = pageFigures<unknown>(lines);
  } catch (error) {
    figures = String(error);
  }
  return {
    engine: "Chromium",
    edit,
    figures,
    probed: await probe(sinkFile),
    peakBytes,
    peakByKind,
    timeline,
    loads: [loadBefore, loadAfter],
  };
}

/** The same page in the program's own engine, the fallback, through the page runner in a desktop session. */
async function inQt(
  url: string,
  edit: string,
  sinkFile: string,
  seconds: number,
): Promise<Run> {
  await rm(sinkFile, { force: true });
  const runnerName = basename(
    process.env.PELKO_PAGE_RUNNER || "pelko_page_runner",
  );
  let session: number | null = null;
  let runner: number | null = null;
  const loadBefore = await load();
  // The runner and its web engine's processes, not the session's X and sound servers.
  const watch = watchProcesses(
    () => (runner ??= session === null ? null : findBelow(session, runnerName)),
  );
  const figures = await figuresInQt<unknown>(url, {
    seconds,
    started: (pid) => (session = pid),
  });
  const { peakBytes, peakByKind, timeline } = await watch.stop();
  return {
    engine: "Qt WebEngine",
    edit,
    figures,
    probed: typeof figures === "string" ? "-" : await probe(sinkFile),
    peakBytes,
    peakByKind,
    timeline,
    loads: [loadBefore, await load()],
  };
}

/**
 * The user's path: the reference edit exported by the desktop program through the studio's own
 * dialog, its save dialog and its export engine, timed from the save dialog's answer to
 * "✓ Export complete"; beside the engine's own figure for the same edit in this run.
 */
async function inProgram(
  folder: string,
  engineRealtime: number | null,
): Promise<string[]> {
  if (!process.env.DISPLAY)
    return [
      "program: no X display (bench/export runs this in a desktop session of its own)",
    ];
  const executable =
    process.env.PELKO_PROGRAM || join(__dirname, "..", "build", "pelko");
  if (!existsSync(executable))
    return ["program: build/pelko is not built (scripts/build)"];
  const program = await startProgram(folder, referenceProject());
  try {
    const { page, pid } = program;
    const press = async (label: string, within: string) => {
      if (
        !(await page.eval<boolean>(
          `(() => { const b = ${button(label, within)}; if (!b || b.disabled) return false; b.click(); return true; })()`,
        ))
      )
        throw new Error(`no ${label} button in ${within}`);
    };
    // The engine's settings: the source size (1920x1080), 30 fps, high, sharpen off.
    await press("Export", ".editor-top");
    await page.until(`${button("Export MP4", ".exp-modal")}`);
    await page.eval(`document.querySelector('.exp-modal button.sel').click()`);
    const source = `[...document.querySelectorAll('.sel-list .sel-opt')].find((o) => o.textContent.startsWith('Source — '))`;
    await page.until(source);
    await page.eval(`${source}.click()`);
    await page.until(
      `document.querySelector('.exp-modal .exp-hint').textContent.startsWith('Matches the capture')`,
    );
    await press("30 fps", ".exp-modal");
    await press("High", ".exp-modal");
    await press("Off", ".exp-modal");
    // When the run shows and when it ends, seen by the page itself.
    await page.eval(`(() => {
      window.__benchExport = new Promise((resolve) => {
        let runningAt = null;
        const observer = new MutationObserver(() => {
          if (runningAt === null && document.querySelector('.exp-modal .progress-bar')) runningAt = performance.now();
          const done = document.querySelector('.exp-modal .exp-done');
          const error = document.querySelector('.exp-modal .exp-error');
          if (!done && !error) return;
          observer.disconnect();
          resolve({ runningAt, endAt: performance.now(), done: done !== null, text: document.querySelector('.exp-modal').textContent, note: document.querySelector('.exp-modal .exp-note')?.textContent ?? '' });
        });
        observer.observe(document.body, { childList: true, subtree: true });
      });
      return true;
    })()`);
    const file = join(program.scratch, "export.mp4");
    await press("Export MP4", ".exp-modal");
    execFileSync("timeout", [
      ...["20", "xdotool", "search", "--sync", "--name", "^Export MP4$"],
      ...["windowactivate", "--sync"],
    ]);
    await new Promise((r) => setTimeout(r, 300));
    execFileSync("xdotool", ["key", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "20", file]);
    const loadBefore = await load();
    const watch = watchProcesses(() => pid, { engineWord: ENGINE_WORD });
    await watch.ready;
    execFileSync("xdotool", ["key", "Return"]);
    const outcome = await page.eval<{
      runningAt: number | null;
      endAt: number;
      done: boolean;
      text: string;
      note: string;
    }>(`window.__benchExport`);
    const { peakBytes, coresOf, coresByKind, isEngine } = await watch.stop();
    const loadAfter = await load();
    const loads = [loadBefore, loadAfter];
    if (!outcome.done || outcome.runningAt === null)
      return [`program: the export did not end done: ${outcome.text}`];
    const seconds = (outcome.endAt - outcome.runningAt) / 1000;
    const frames = await framesOf(file);
    const realtime = frames / 30 / seconds;
    const own = coresOf((p) => !isEngine(p));
    const share = engineRealtime === null ? null : realtime / engineRealtime;
    return [
      `program: ${realtime.toFixed(2)}x real time (the reference edit, 1920x1080, 30 fps, high, sharpen off, through build/pelko's export dialog and its engine: ${frames} frames, ${(frames / 30).toFixed(1)} s of video in ${seconds.toFixed(1)} s from the save dialog's answer to "✓ Export complete")   target: >= ${TARGET_PROGRAM_SHARE} of the engine's ${
        share === null
          ? "figure: none in this run (PELKO_BENCH_ENGINES without chromium)"
          : `${engineRealtime!.toFixed(2)}x: ${share.toFixed(2)} of it  ${verdict(share >= TARGET_PROGRAM_SHARE, loads)}`
      }`,
      `  own processes ${own.toFixed(2)} cores while it exported (the program and its web view's processes; its engine's ${coresOf(isEngine).toFixed(2)} cores apart)   target: <= ${TARGET_PROGRAM_CORES}  ${verdict(own <= TARGET_PROGRAM_CORES, loads)}`,
      `  by process    own: ${coresByKind((p) => !isEngine(p))}; engine: ${coresByKind(isEngine)} (cores)`,
      `  peak memory   ${(peakBytes / 1024 ** 2).toFixed(0)} MB (PSS of the program, its web view and its engine together)`,
      `  load          ${loadBefore} before, ${loadAfter} after (/proc/loadavg; a figure taken at a load above ${QUIET_LOAD} is not evidence)`,
      `  file          ${await probe(file)}`,
      `  done note     ${outcome.note}`,
    ];
  } finally {
    await program.close();
  }
}

// The export engine the program starts: the one of its children given a DevTools pipe.
const ENGINE_WORD = "--remote-debugging-pipe";

const button = (label: string, within = "body") =>
  `[...document.querySelectorAll('${within} button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === ${JSON.stringify(label)})`;

test("export: the reference edit and the user's edits beside the encode-only limit, in the engine, the fallback and the program", async ({
  page,
}) => {
  const long = process.env.PELKO_BENCH_LONG ?? "";
  const longSeconds = long === "" ? 0 : long === "1" ? 1800 : Number(long);
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    { encoding: "utf8" },
  ).trim();
  const longFolder = longSeconds
    ? execFileSync(join(__dirname, "long-take"), [String(longSeconds)], {
        encoding: "utf8",
      }).trim()
    : null;
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const built = await buildAndServe(
    join(__dirname, "export-page"),
    "index.html",
  );
  const work = await mkdtemp(join(tmpdir(), "pelko-export-bench-"));
  const sinkFile = join(work, "export.mp4");
  const server = await serve(
    built.outDir,
    [folder, ...(longFolder ? [longFolder] : [])],
    sinkFile,
  );
  const say = (lines: string[]) => console.log(lines.join("\n"));
  try {
    const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt,program";
    const edits = longSeconds
      ? ["long"]
      : (process.env.PELKO_BENCH_EDITS ?? "reference,user,defaults").split(",");
    say([
      longSeconds
        ? `export: the long take, ${(longSeconds / 60).toFixed(0)} minutes of 1920x1080 at 30 fps (no sound), the user's edit of it exported once per engine, peak memory beside its bound`
        : `export: ${edits.map((e) => EDITS[e] ?? e).join("; ")}; one run each (${cores} cores here, targets for ${TARGET_CORES} at a load of at most ${QUIET_LOAD})`,
    ]);
    let engineRealtime: number | null = null;
    if (engines.includes("chromium")) {
      for (const edit of edits) {
        await settle();
        const result = await inChromium(
          page,
          server.url(edit, longSeconds),
          edit,
          sinkFile,
        );
        say(report(result));
        const realtime = (
          typeof result.figures === "string"
            ? undefined
            : result.figures.find((f) => f.name === "realtime")?.value
        ) as number | undefined;
        if (edit === "reference" && realtime !== undefined)
          engineRealtime = realtime;
      }
    } else say(["Chromium: left out (PELKO_BENCH_ENGINES)"]);
    const fallbackEdit = longSeconds ? "long" : "reference";
    if (engines.includes("qt") && edits.includes(fallbackEdit)) {
      await settle();
      say(
        report(
          await inQt(
            server.url(fallbackEdit, longSeconds),
            fallbackEdit,
            sinkFile,
            longSeconds ? 6 * 3600 : 900,
          ),
        ),
      );
    } else
      say([
        `Qt WebEngine: left out (${engines.includes("qt") ? "PELKO_BENCH_EDITS without the reference edit" : "PELKO_BENCH_ENGINES"})`,
      ]);
    if (engines.includes("program") && !longSeconds) {
      await settle();
      say(await inProgram(folder, engineRealtime));
    } else
      say([
        `program: left out (${longSeconds ? "the long mode" : "PELKO_BENCH_ENGINES"})`,
      ]);
  } finally {
    await server.close();
    await built.close();
    await rm(work, { recursive: true, force: true });
  }
});
