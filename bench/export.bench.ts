import { test } from "@playwright/test";
import { execFile, execFileSync } from "node:child_process";
import { createReadStream } from "node:fs";
import { mkdtemp, open, readdir, readFile, rm, stat } from "node:fs/promises";
import {
  createServer,
  type IncomingMessage,
  type ServerResponse,
} from "node:http";
import { tmpdir } from "node:os";
import { basename, extname, join, normalize } from "node:path";
import { promisify } from "node:util";
import { figuresInQt, pageFigures, type PageFigure } from "./qt-page";

type Figure = PageFigure<unknown>;

// Targets on 8 cores; on fewer the same figures print beside them.
const TARGET_RATIO = 0.6;
const TARGET_REALTIME = 2;
const TARGET_REALTIME_QT = 0.3;
const TARGET_PEAK_BYTES = 1.5 * 1024 ** 3;
const run = promisify(execFile);

/** The processes below `root` (this runner): the browser or the Qt runner and their children. */
async function descendants(root: number): Promise<number[]> {
  const parents = new Map<number, number>();
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, "utf8").catch(() => "");
    const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    if (ppid) parents.set(Number(name), ppid);
  }
  const below = (pid: number): boolean => {
    for (let p = parents.get(pid); p; p = parents.get(p))
      if (p === root) return true;
    return false;
  };
  return [...parents.keys()].filter(below);
}

/** Peak of the summed proportional set size (PSS) of the processes below this runner, sampled every 250 ms. */
function sampleMemory(): { stop(): Promise<number> } {
  let peak = 0;
  let running = true;
  const loop = (async () => {
    while (running) {
      let sum = 0;
      for (const pid of await descendants(process.pid)) {
        const rollup = await readFile(
          `/proc/${pid}/smaps_rollup`,
          "utf8",
        ).catch(() => "");
        const pss = /^Pss:\s+(\d+) kB/m.exec(rollup);
        if (pss) sum += Number(pss[1]) * 1024;
      }
      peak = Math.max(peak, sum);
      await new Promise((r) => setTimeout(r, 250));
    }
  })();
  return {
    async stop() {
      running = false;
      await loop;
      return peak;
    },
  };
}

const load = async () =>
  (await readFile("/proc/loadavg", "utf8")).split(" ").slice(0, 3).join(" ");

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

/** One origin for the built page, the reference recording (with ranges) and the export's file. */
async function serve(pageDir: string, mediaDir: string, sinkFile: string) {
  let sink: Awaited<ReturnType<typeof open>> | null = null;
  const answer = async (request: IncomingMessage, response: ServerResponse) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    if (url.pathname.startsWith("/sink/")) {
      const body: Buffer[] = [];
      for await (const part of request) body.push(part as Buffer);
      if (url.pathname === "/sink/begin") sink = await open(sinkFile, "w");
      else if (url.pathname === "/sink/chunk")
        await sink!.write(
          Buffer.concat(body),
          0,
          undefined,
          Number(url.searchParams.get("offset")),
        );
      else if (url.pathname === "/sink/end")
        await sink?.close().then(() => (sink = null));
      response.writeHead(200).end();
      return;
    }
    const media = url.pathname.startsWith("/media/");
    const file = media
      ? join(mediaDir, basename(url.pathname))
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
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (!address || typeof address === "string")
    throw new Error("benchmark server has no port");
  return {
    url: `http://127.0.0.1:${address.port}/index.html?canvas=${process.env.PELKO_BENCH_CANVAS ?? "default"}&only=${process.env.PELKO_BENCH_ONLY ?? ""}${process.env.PELKO_BENCH_WORKERS ? `&workers=${process.env.PELKO_BENCH_WORKERS}` : ""}`,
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

function report(
  engine: string,
  figures: Figure[] | string,
  probed: string,
  isQt: boolean,
  peakBytes: number,
  loadBefore: string,
  loadAfter: string,
): string[] {
  if (typeof figures === "string") return [`${engine}: ${figures}`];
  const get = <T>(name: string) =>
    figures.find((f) => f.name === name)?.value as T;
  const aheadLine = `  compose ahead on OffscreenCanvas workers (painted pictures, frames handed to VideoFrames in order; ${get<number>("cores")} cores): ${(
    get<{ workers: number; fps: number; workerMs: number }[]>(
      "compose ahead",
    ) ?? []
  )
    .map(
      (a) =>
        `${a.workers} worker${a.workers > 1 ? "s" : ""} ${a.fps.toFixed(1)} fps (${a.workerMs.toFixed(1)} ms a frame in a worker)`,
    )
    .join(" · ")}`;
  if (get("frames") === undefined)
    return [`${engine} (Chrome ${get<string>("engine")})`, aheadLine];
  const exportFps = get<number>("export fps");
  const limitFps = get<number>("encode-only fps");
  const ratio = exportFps / limitFps;
  const realtime = get<number>("realtime");
  const profile = get<Record<string, number>>("profile");
  const stages = get<{ stage: string; at: number }[]>("stages");
  const ok = (v: boolean) => (v ? "ok" : "MISSED");
  const f1 = (v: number) => v.toFixed(1);
  return [
    `${engine} (Chrome ${get<string>("engine")}): ${get<string>("encoder")} ${get<string>("codec")}, ${get<string>("source")} source, ${(get<number>("bitrate") / 1e6).toFixed(1)} Mbit/s asked, ${get<string>("canvas")} canvas`,
    `  export        ${get<number>("frames")} frames (${f1(get<number>("output s"))} s of video) in ${f1(get<number>("export s"))} s: ${f1(exportFps)} fps, ${realtime.toFixed(2)}x real time   target: >= ${isQt ? TARGET_REALTIME_QT : TARGET_REALTIME}x  ${ok(realtime >= (isQt ? TARGET_REALTIME_QT : TARGET_REALTIME))}`,
    `  composing     ${get<number>("workers") > 0 ? `${get<number>("workers")} workers` : "on the page"} (${get<number>("cores")} cores); webcam ${get<boolean>("webcam decoded") ? "decoded in order" : "seeked"}`,
    `  peak memory   ${(peakBytes / 1024 ** 2).toFixed(0)} MB (PSS of the engine's processes)   target: <= ${(TARGET_PEAK_BYTES / 1024 ** 2).toFixed(0)} MB  ${ok(peakBytes <= TARGET_PEAK_BYTES)}`,
    `  load          ${loadBefore} before, ${loadAfter} after (/proc/loadavg)`,
    `  encode-only   ${f1(limitFps)} fps over ${get<number>("encode-only frames")} blank frames`,
    `  ratio         ${ratio.toFixed(2)}${isQt ? "" : `   target: >= ${TARGET_RATIO}  ${ok(ratio >= TARGET_RATIO)}`}`,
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
      ok,
    ),
    `  file          ${(get<number>("bytes") / 1_048_576).toFixed(1)} MB: ${probed}`,
    aheadLine,
    ...get<string[]>("logs").map((l) => `  log           ${l}`),
  ];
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

test("export: the reference edit at 1920x1080, 30 fps, high, beside the encode-only limit, in Chromium and in Qt WebEngine", async ({
  page,
}) => {
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    {
      encoding: "utf8",
    },
  ).trim();
  const { buildAndServe } = await import("../ui/e2e/support/serve");
  const built = await buildAndServe(
    join(__dirname, "export-page"),
    "index.html",
  );
  const work = await mkdtemp(join(tmpdir(), "pelko-export-bench-"));
  const sinkFile = join(work, "export.mp4");
  const server = await serve(built.outDir, folder, sinkFile);
  try {
    const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt";
    const out = [
      "export: the reference edit, 1920x1080, 30 fps, high, sharpen off; one run per engine",
    ];
    if (engines.includes("chromium")) {
      const lines: string[] = [];
      const done = new Promise<void>((resolve) =>
        page.on("console", (m) => {
          lines.push(m.text());
          // Progress and warnings as they come, so a stalled run shows where it is.
          if (/^bench:progress|^\[export\]/.test(m.text()))
            console.log(m.text());
          if (/^bench:(done|fail)/.test(m.text())) resolve();
        }),
      );
      const loadBefore = await load();
      const memory = sampleMemory();
      await page.goto(server.url);
      let last = lines.length;
      const watch = setInterval(() => {
        if (lines.length === last)
          void page
            .evaluate(() =>
              (
                window as unknown as { benchTrace?: string[] }
              ).benchTrace?.slice(-12),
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
      clearInterval(watch);
      const peak = await memory.stop();
      const loadAfter = await load();
      let figures: Figure[] | string;
      try {
        figures = pageFigures<unknown>(lines);
      } catch (error) {
        figures = String(error);
      }
      out.push(
        ...report(
          "Chromium",
          figures,
          await probe(sinkFile),
          false,
          peak,
          loadBefore,
          loadAfter,
        ),
      );
    } else out.push("Chromium: left out (PELKO_BENCH_ENGINES)");
    if (engines.includes("qt")) {
      await rm(sinkFile, { force: true });
      const loadBefore = await load();
      const memory = sampleMemory();
      const figures = await figuresInQt<unknown>(server.url);
      const peak = await memory.stop();
      const loadAfter = await load();
      out.push(
        ...report(
          "Qt WebEngine",
          figures,
          typeof figures === "string" ? "-" : await probe(sinkFile),
          true,
          peak,
          loadBefore,
          loadAfter,
        ),
      );
    } else out.push("Qt WebEngine: left out (PELKO_BENCH_ENGINES)");
    console.log(out.join("\n"));
  } finally {
    await server.close();
    await built.close();
    await rm(work, { recursive: true, force: true });
  }
});
