import { test } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  sleep,
  type Cdp,
  type TraceEvent,
} from "../ui/src/testing/devtools.cjs";
import type { Project } from "../ui/src/model/project";
import { referenceProject } from "../ui/src/testing/reference";
import {
  REFERENCE_ID as ID,
  TICKS_PER_SECOND,
  cpuTicks,
  openStudio,
  startProgram,
} from "./program";

const PLAY_SECONDS = 20;
const LAYER_PLAY_SECONDS = 10;
const TRACE_SECONDS = 5;
const PAUSED_SECONDS = 10;
const CLICKS = 20;
const SCRUB_SECONDS = 4;
const FPS = 30;

const loadAverage = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
const percentile = (v: number[], p: number) =>
  v.length === 0
    ? Number.NaN
    : [...v].sort((a, b) => a - b)[
        Math.min(v.length - 1, Math.floor(v.length * p))
      ];
const ms = (v: number) => `${v.toFixed(1)} ms`;
const verdict = (ok: boolean) => (ok ? "ok" : "MISSED");

/** A trace of the page while `during` runs; also kept in PELKO_BENCH_TRACES as NAME.json (for chrome://tracing or DevTools). */
async function traced(
  page: Cdp,
  name: string,
  categories: string[],
  during: () => Promise<void>,
): Promise<TraceEvent[]> {
  const events = await page.trace(categories, during);
  const keep = process.env.PELKO_BENCH_TRACES;
  if (keep)
    writeFileSync(
      join(keep, `${name}.json`),
      JSON.stringify({ traceEvents: events }),
    );
  return events;
}

/** % of one core the tree used between two readings (processes that came and went in between are not counted). */
function corePercent(
  before: Map<number, number>,
  after: Map<number, number>,
  seconds: number,
): number {
  let used = 0;
  for (const [pid, t] of after) used += t - (before.get(pid) ?? 0);
  return (100 * used) / TICKS_PER_SECOND / seconds;
}

/** The same by kind of process ("program", "renderer", "gpu-process", ...), where the time goes. */
function corePercentByKind(
  before: Map<number, number>,
  after: Map<number, number>,
  seconds: number,
): string {
  const kinds = new Map<string, number>();
  for (const [pid, t] of after) {
    let kind = "program";
    try {
      kind =
        /--type=([a-z-]+)/.exec(
          readFileSync(`/proc/${pid}/cmdline`, "utf8"),
        )?.[1] ?? "program";
    } catch {
      // Gone meanwhile.
    }
    kinds.set(kind, (kinds.get(kind) ?? 0) + t - (before.get(pid) ?? 0));
  }
  return [...kinds]
    .filter(([, t]) => t > 0)
    .map(
      ([kind, t]) =>
        `${kind} ${((100 * t) / TICKS_PER_SECOND / seconds).toFixed(1)} %`,
    )
    .join(", ");
}

/** The composes a trace holds: "preview <kind> <output s> <draw ms>" marks. */
function composes(events: TraceEvent[]) {
  return events
    .filter(
      (e) =>
        e.name === "TimeStamp" && e.args?.data?.message?.startsWith("preview "),
    )
    .map((e) => {
      const [, kind, out, drawMs, from] = e.args!.data!.message!.split(" ");
      return {
        ts: e.ts,
        kind,
        outTime: Number(out),
        drawMs: Number(drawMs),
        from: from ?? "element",
      };
    })
    .sort((a, b) => a.ts - b.ts);
}

/** Ends of the frames the page's renderer (`rendererPid`) drew, in trace time. */
function frameEnds(events: TraceEvent[], rendererPid: number): number[] {
  // A compositor frame the renderer hands on once drawn: its end is when the click's picture is on its way to the screen.
  return events
    .filter(
      (e) =>
        e.pid === rendererPid &&
        (e.name === "DrawFrame" || e.name === "Commit"),
    )
    .map((e) => e.ts + (e.dur ?? 0))
    .sort((a, b) => a - b);
}

const button = (label: string, within = "body") =>
  `[...document.querySelectorAll('${within} button')].find((b) => (b.getAttribute('aria-label') || b.textContent.trim()) === ${JSON.stringify(label)})`;

/** The main window's X id: the program's largest mapped window. */
function mainWindow(pid: number): string {
  const ids = execFileSync(
    "xdotool",
    ["search", "--onlyvisible", "--pid", String(pid)],
    { encoding: "utf8" },
  )
    .trim()
    .split("\n")
    .filter(Boolean);
  let best = { id: "", area: 0 };
  for (const id of ids) {
    const info = execFileSync("xwininfo", ["-id", id], { encoding: "utf8" });
    const w = Number(/Width: (\d+)/.exec(info)?.[1] ?? 0);
    const h = Number(/Height: (\d+)/.exec(info)?.[1] ?? 0);
    if (w * h > best.area) best = { id, area: w * h };
  }
  if (!best.id) throw new Error("no mapped window of the program");
  return best.id;
}

const click = (win: string, x: number, y: number) =>
  execFileSync("xdotool", [
    "mousemove",
    "--window",
    win,
    String(Math.round(x)),
    String(Math.round(y)),
    "click",
    "1",
  ]);

/** The playhead at output 0, and a second for the picture there to settle. */
async function toStart(page: Cdp): Promise<void> {
  await page.eval(`${button("Go to start")}.click()`);
  await sleep(1000);
}

/**
 * Plays `seconds` of output from output 0: the composes drawn before it, their rate, and the CPU
 * of the program's processes meanwhile (% of one core, in all and by kind). With
 * PELKO_BENCH_TRACES, also the page's JavaScript profile.
 */
async function playFrom0(
  page: Cdp,
  pid: number,
  name: string,
  seconds: number,
) {
  await toStart(page);
  let cpu = 0;
  let byKind = "";
  const keep = process.env.PELKO_BENCH_TRACES;
  const played = await traced(page, name, ["devtools.timeline"], async () => {
    const before = cpuTicks(pid);
    const started = Date.now();
    if (keep) {
      await page.send("Profiler.enable");
      await page.send("Profiler.setSamplingInterval", { interval: 500 });
      await page.send("Profiler.start");
    }
    await page.eval(`${button("Play")}.click()`);
    await page.until(
      `(() => { const [m, s] = document.querySelector('.tr-time').textContent.split(' / ')[0].split(':').map(Number); return m * 60 + s >= ${seconds}; })()`,
      3 * seconds + 30,
    );
    await page.eval(`${button("Pause")}.click()`);
    const elapsed = (Date.now() - started) / 1000;
    const after = cpuTicks(pid);
    byKind = corePercentByKind(before, after, elapsed);
    cpu = corePercent(before, after, elapsed);
    if (keep) {
      const { profile } = await page.send<{ profile: unknown }>(
        "Profiler.stop",
      );
      writeFileSync(join(keep, `${name}.cpuprofile`), JSON.stringify(profile));
    }
  });
  const drawn = composes(played).filter((c) => c.outTime < seconds);
  const span =
    drawn.length > 1
      ? (drawn[drawn.length - 1].ts - drawn[0].ts) / 1e6
      : Number.NaN;
  return { drawn, fps: (drawn.length - 1) / span, cpu, byKind };
}

async function measure(
  page: Cdp,
  pid: number,
  size: string,
): Promise<string[]> {
  const lines: string[] = [];
  const shape = await page.eval<{
    win: string;
    canvas: string;
    rect: { x: number; y: number; w: number; h: number };
  }>(`(() => {
    const c = document.querySelector('.preview-canvas');
    const r = c.getBoundingClientRect();
    return { win: innerWidth + 'x' + innerHeight, canvas: c.width + 'x' + c.height, rect: { x: r.left, y: r.top, w: r.width, h: r.height } };
  })()`);
  lines.push(
    `${size}: window ${shape.win}, preview canvas ${shape.canvas} (on screen ${Math.round(shape.rect.w)}x${Math.round(shape.rect.h)})`,
  );

  // Paused: nothing changes, so nothing should be drawn.
  await page.eval(
    `(() => { const b = ${button("Pause")}; if (b) b.click(); })()`,
  );
  await sleep(2000);
  const load0 = loadAverage();
  let cpu = 0;
  let byKind = "";
  const paused = await traced(
    page,
    `${size}-paused`,
    ["devtools.timeline"],
    async () => {
      const before = cpuTicks(pid);
      const started = Date.now();
      await sleep(PAUSED_SECONDS * 1000);
      const after = cpuTicks(pid);
      const seconds = (Date.now() - started) / 1000;
      cpu = corePercent(before, after, seconds);
      byKind = corePercentByKind(before, after, seconds);
    },
  );
  const idle = composes(paused).length;
  lines.push(
    `${size} paused: ${idle} composes in ${PAUSED_SECONDS} s, ${cpu.toFixed(1)} % of one core   target: 0 composes, <= 3 %  ${verdict(idle === 0 && cpu <= 3)}   (load ${load0})`,
    `  by process: ${byKind}`,
  );

  // Playing 20 s of output from output 0.
  const load1 = loadAverage();
  const {
    drawn,
    fps,
    cpu: playingTotal,
    byKind: playingCpu,
  } = await playFrom0(page, pid, `${size}-playing`, PLAY_SECONDS);
  const slots = new Set(drawn.map((c) => Math.floor(c.outTime * FPS + 1e-6)));
  const wanted = PLAY_SECONDS * FPS;
  let dropped = 0;
  for (let i = 0; i < wanted; i++) if (!slots.has(i)) dropped++;
  const draw = drawn.map((c) => c.drawMs);

  // The floor: the playing video drawn bare onto a canvas of the same size over the preview, in the same window.
  const floor = await page.eval<number>(`(async () => {
    const preview = document.querySelector('.preview-canvas');
    const r = preview.getBoundingClientRect();
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [preview.width, preview.height];
    canvas.style.cssText = 'position:fixed;z-index:9999;left:' + r.left + 'px;top:' + r.top + 'px;width:' + r.width + 'px;height:' + r.height + 'px';
    document.body.append(canvas);
    const ctx = canvas.getContext('2d', { alpha: false });
    const video = document.createElement('video');
    video.muted = true;
    video.crossOrigin = 'anonymous';
    video.src = window.__floorSrc;
    await new Promise((resolve, reject) => { video.onloadeddata = resolve; video.onerror = () => reject(new Error('the floor video does not load')); });
    await video.play();
    const frames = [];
    await new Promise((resolve) => {
      const tick = (t) => {
        frames.push(t);
        ctx.drawImage(video, 0, 0, canvas.width, canvas.height);
        if (t - frames[0] < 5000) requestAnimationFrame(tick); else resolve();
      };
      requestAnimationFrame(tick);
    });
    video.pause();
    video.removeAttribute('src');
    video.load();
    canvas.remove();
    return (frames.length - 1) / ((frames[frames.length - 1] - frames[0]) / 1000);
  })()`);
  // Default: 30 fps or 0.9 of the floor; maximised: 0.8 of the floor.
  const [targetFps, targetShare] =
    size === "default" ? [30, 0.9] : [Infinity, 0.8];
  const targetText =
    size === "default"
      ? ">= 30 fps or >= 0.9 of the floor"
      : ">= 0.8 of the floor";
  lines.push(
    `${size} playing: ${fps.toFixed(1)} fps (floor ${floor.toFixed(1)} fps, ${(fps / floor).toFixed(2)} of it), program ${playingTotal.toFixed(0)} % of one core, ${dropped} of ${wanted} slots dropped, compose p50 ${ms(percentile(draw, 0.5))} p95 ${ms(percentile(draw, 0.95))}   target: ${targetText}  ${verdict(fps >= targetFps || fps >= targetShare * floor)}   (load ${load1})`,
    `  by process while playing (% of one core): ${playingCpu}`,
  );

  // Clicks on the video track, paused and then playing.
  const track = await page.eval<{
    x: number;
    y: number;
    w: number;
    h: number;
  }>(`(() => {
    const r = document.querySelector('.tl-clips').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  })()`);
  const win = mainWindow(pid);
  for (const playing of [false, true]) {
    await page.eval(`${button("Go to start")}.click()`);
    if (playing) await page.eval(`${button("Play")}.click()`);
    await sleep(1000);
    const load = loadAverage();
    const events = await traced(
      page,
      `${size}-clicks-${playing ? "playing" : "paused"}`,
      ["devtools.timeline", "disabled-by-default-devtools.timeline.frame"],
      async () => {
        for (let i = 0; i < CLICKS; i++) {
          // Spread over the track, in an order that jumps about.
          const f = 0.05 + 0.9 * (((i * 7) % CLICKS) / CLICKS);
          click(win, track.x + f * track.w, track.y + track.h / 2);
          await sleep(500);
        }
      },
    );
    if (playing)
      await page.eval(
        `(() => { const b = ${button("Pause")}; if (b) b.click(); })()`,
      );
    const downs = events
      .filter(
        (e) =>
          e.name === "EventDispatch" && e.args?.data?.type === "pointerdown",
      )
      .sort((a, b) => a.ts - b.ts);
    const marks = composes(events);
    const rendererPid = downs[0]?.pid ?? 0;
    const ends = frameEnds(events, rendererPid);
    const latencies: number[] = [];
    const firstAfter: ReturnType<typeof composes> = [];
    for (const down of downs) {
      const compose = marks.find((c) => c.ts >= down.ts);
      if (compose) firstAfter.push(compose);
      const end = compose && ends.find((t) => t >= compose.ts);
      if (end !== undefined) latencies.push((end - down.ts) / 1000);
    }
    const limit = playing ? 150 : 100;
    const p95 = percentile(latencies, 0.95);
    const fromWindow = firstAfter.filter((c) => c.from === "window").length;
    lines.push(
      `${size} click ${playing ? "playing" : "paused"}: click to paint p50 ${ms(percentile(latencies, 0.5))} p95 ${ms(p95)} over ${latencies.length} of ${downs.length} clicks (${fromWindow} drawn from the decoder's window)   target: p95 <= ${limit} ms  ${verdict(p95 <= limit && latencies.length === CLICKS)}   (load ${load})`,
    );
  }

  // Scrubbing, paused: the playhead dragged across the video track; frames drawn a second while it moves.
  await toStart(page);
  const loadScrub = loadAverage();
  const scrubbed = await traced(
    page,
    `${size}-scrub`,
    ["devtools.timeline"],
    () => drag(win, track, SCRUB_SECONDS),
  );
  const during = composes(scrubbed).filter((c) => c.kind === "picture");
  const distinct = new Set(during.map((c) => c.outTime)).size;
  const span =
    during.length > 1
      ? (during[during.length - 1].ts - during[0].ts) / 1e6
      : Number.NaN;
  const scrubFps = Math.max(0, distinct - 1) / span;
  lines.push(
    `${size} scrub paused: ${scrubFps.toFixed(1)} frames a second while dragging (${distinct} frames in ${span.toFixed(1)} s, ${during.filter((c) => c.from === "window").length} of ${during.length} composes from the decoder's window)   target: >= 15  ${verdict(scrubFps >= 15)}   (load ${loadScrub})`,
  );

  return lines;
}

/** Back to the library, the project written anew, and the recording opened again. */
async function reopenWith(page: Cdp, recordings: string, project: Project) {
  await page.eval(`${button("Back to library")}.click()`);
  await page.until(`!document.querySelector('.preview-canvas')`, 30);
  // The studio saves as it leaves: the project is written after that.
  await sleep(1500);
  writeFileSync(
    join(recordings, `${ID}.project.json`),
    JSON.stringify(project),
  );
  await openStudio(page);
}

const none = <T>(list: readonly T[]): T[] => list.slice(0, 0);

/** Each layer of the reference edit and the edit without it. */
const LAYERS: [string, (p: Project) => Project][] = [
  [
    "background",
    (p) => ({ ...p, style: { ...p.style, background: "#202020", bgBlur: 0 } }),
  ],
  [
    "window frame and shadow",
    (p) => ({ ...p, style: { ...p.style, frame: "none", shadow: 0 } }),
  ],
  ["privacy blur", (p) => ({ ...p, blurs: none(p.blurs) })],
  [
    "cursor and its effects",
    (p) => ({
      ...p,
      style: {
        ...p.style,
        cursorStyle: "none",
        cursorFx: Object.fromEntries(
          Object.entries(p.style.cursorFx).map(([k, v]) => [
            k,
            { ...v, on: false },
          ]),
        ) as Project["style"]["cursorFx"],
      },
    }),
  ],
  [
    "keystrokes",
    (p) => ({
      ...p,
      style: {
        ...p.style,
        keystrokes: { ...p.style.keystrokes, enabled: false },
      },
    }),
  ],
  [
    "webcam",
    (p) => ({
      ...p,
      style: { ...p.style, webcam: { ...p.style.webcam, enabled: false } },
    }),
  ],
  ["text", (p) => ({ ...p, texts: none(p.texts) })],
  ["section", (p) => ({ ...p, inserts: none(p.inserts) })],
  ["region effects", (p) => ({ ...p, fx: none(p.fx) })],
  ["3D camera", (p) => ({ ...p, cams: none(p.cams) })],
  ["motion blur", (p) => ({ ...p, style: { ...p.style, zoomBlur: 0 } })],
];

/** The default window playing the edit with each layer turned off in turn, beside the whole edit; the whole edit is open again after. */
async function layerTable(
  page: Cdp,
  pid: number,
  recordings: string,
): Promise<string[]> {
  const lines = [
    `default layers: ${LAYER_PLAY_SECONDS} s from output 0 with one layer off; fps and the program's CPU (% of one core) beside the whole edit's`,
  ];
  const row = async (name: string, project: Project) => {
    await reopenWith(page, recordings, project);
    const load = loadAverage();
    const { fps, cpu } = await playFrom0(
      page,
      pid,
      `default-layers-${name.replace(/\W+/g, "-")}`,
      LAYER_PLAY_SECONDS,
    );
    return { fps, cpu, load };
  };
  const all = await row("all", referenceProject());
  lines.push(
    `  default all layers: ${all.fps.toFixed(1)} fps, program ${all.cpu.toFixed(0)} %   (load ${all.load})`,
  );
  for (const [name, off] of LAYERS) {
    const r = await row(name, off(referenceProject()));
    lines.push(
      `  default without ${name}: ${r.fps.toFixed(1)} fps (${r.fps - all.fps >= 0 ? "+" : ""}${(r.fps - all.fps).toFixed(1)}), program ${r.cpu.toFixed(0)} % (${r.cpu - all.cpu >= 0 ? "+" : ""}${(r.cpu - all.cpu).toFixed(0)})   (load ${r.load})`,
    );
  }
  await reopenWith(page, recordings, referenceProject());
  return lines;
}

/**
 * Where the engine's time goes while playing: each thread's busy share and its largest slices,
 * from a trace of the GPU, compositor and page threads. Last in a run: a trace of these
 * categories is the heaviest the engine records.
 */
async function threadTrace(page: Cdp, size: string): Promise<string[]> {
  await toStart(page);
  const load = loadAverage();
  try {
    const events = await traced(
      page,
      `${size}-threads`,
      THREAD_CATEGORIES,
      async () => {
        await page.eval(`${button("Play")}.click()`);
        await sleep(TRACE_SECONDS * 1000);
        await page.eval(
          `(() => { const b = ${button("Pause")}; if (b) b.click(); })()`,
        );
      },
    );
    return [
      `${size} threads while playing ${TRACE_SECONDS} s (busy = time inside top-level trace slices)   (load ${load})`,
      ...threadTable(events, TRACE_SECONDS).map((l) => `  ${l}`),
    ];
  } catch (error) {
    return [
      `${size} threads while playing: no trace (${String(error)})   (load ${load})`,
    ];
  }
}

const THREAD_CATEGORIES = ["toplevel", "gpu", "cc", "viz", "devtools.timeline"];

/** Each thread's busy share and its largest kinds of top-level slice, busiest first. */
function threadTable(events: TraceEvent[], seconds: number): string[] {
  const names = new Map<string, string>();
  const processes = new Map<number, string>();
  for (const e of events)
    if (e.ph === "M" && e.name === "thread_name")
      names.set(`${e.pid}/${e.tid}`, e.args?.name ?? "?");
    else if (e.ph === "M" && e.name === "process_name")
      processes.set(e.pid, e.args?.name ?? "?");
  const byThread = new Map<string, TraceEvent[]>();
  for (const e of events)
    if (e.ph === "X" && e.dur !== undefined) {
      const key = `${e.pid}/${e.tid}`;
      byThread.set(key, [...(byThread.get(key) ?? []), e]);
    }
  const rows: { busy: number; line: string }[] = [];
  for (const [key, list] of byThread) {
    list.sort((a, b) => a.ts - b.ts || (b.dur ?? 0) - (a.dur ?? 0));
    // Only the outermost slices: nested ones are already inside their parent's time.
    let end = -Infinity;
    let busy = 0;
    const kinds = new Map<string, number>();
    for (const e of list) {
      if (e.ts < end) continue;
      end = e.ts + e.dur!;
      busy += e.dur!;
      kinds.set(e.name, (kinds.get(e.name) ?? 0) + e.dur!);
    }
    const top = [...kinds]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 4)
      .map(([name, us]) => `${name} ${(us / 1000 / seconds).toFixed(1)} ms/s`)
      .join(", ");
    const pid = Number(key.split("/")[0]);
    rows.push({
      busy,
      line: `${processes.get(pid) ?? pid} / ${names.get(key) ?? key}: busy ${((100 * busy) / 1e6 / seconds).toFixed(0)} %; ${top}`,
    });
  }
  return rows
    .sort((a, b) => b.busy - a.busy)
    .slice(0, 8)
    .map((r) => r.line);
}

/** Drags the playhead across the track with the pointer, from 10 % to 90 % of it, over `seconds`. */
async function drag(
  win: string,
  track: { x: number; y: number; w: number; h: number },
  seconds: number,
): Promise<void> {
  const y = Math.round(track.y + track.h / 2);
  const at = (f: number) => String(Math.round(track.x + f * track.w));
  execFileSync("xdotool", [
    "mousemove",
    "--window",
    win,
    at(0.1),
    String(y),
    "mousedown",
    "1",
  ]);
  const steps = Math.round(seconds * 40);
  const started = Date.now();
  for (let i = 1; i <= steps; i++) {
    execFileSync("xdotool", [
      "mousemove",
      "--window",
      win,
      at(0.1 + (0.8 * i) / steps),
      String(y),
    ]);
    const wait = started + (i * seconds * 1000) / steps - Date.now();
    if (wait > 0) await sleep(wait);
  }
  execFileSync("xdotool", ["mouseup", "1"]);
}

test("studio in the program: the reference edit at the default and the maximised window", async () => {
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    {
      encoding: "utf8",
    },
  ).trim();
  const { pid, page, recordings, close } = await startProgram(
    folder,
    referenceProject(),
  );
  try {
    await page.eval(
      `window.__floorSrc = window.__PELKO_RUNTIME__.origin + '/asset/' + encodeURIComponent(${JSON.stringify(join(recordings, `${ID}.mp4`))}).replace(/%2F/g, '/')`,
    );

    // Each block is printed as soon as it is measured; the window size names each line.
    const say = (lines: string[]) => console.log(lines.join("\n"));
    say([
      "studio in the program: the reference recording and edit in the studio of build/pelko, 1920x1080 display, software GL",
    ]);
    const sizes = process.env.PELKO_BENCH_SIZES ?? "default,maximised";
    if (sizes.includes("default")) {
      say(await measure(page, pid, "default"));
      if (process.env.PELKO_BENCH_LAYERS !== "0")
        say(await layerTable(page, pid, recordings));
    }
    if (sizes.includes("maximised")) {
      await page.eval(`${button("Maximize")}.click()`);
      await page.until(`innerWidth >= 1800`, 10);
      await sleep(2000);
      say(await measure(page, pid, "maximised"));
    }
    // Opt-in: on Qt WebEngine 6.4 a trace of these categories has ended the engine's tracing
    // ("basic_string: construction from null") and the page stopped answering.
    if (process.env.PELKO_BENCH_THREADS === "1")
      say(
        await threadTrace(
          page,
          sizes.includes("maximised") ? "maximised" : "default",
        ),
      );
    say([`load average (1, 5, 15 min) at the end: ${loadAverage()}`]);
  } finally {
    await close();
  }
});
