import { test } from "@playwright/test";
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import {
  chmodSync,
  linkSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import WebSocket from "ws";
import { referenceProject } from "../ui/src/testing/reference";

const ID = "rec-1700000000000";
const repo = join(__dirname, "..");
const PLAY_SECONDS = 20;
const PAUSED_SECONDS = 10;
const CLICKS = 20;
const FPS = 30;
const TICKS_PER_SECOND =
  Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim()) ||
  100;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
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

interface TraceEvent {
  name: string;
  cat: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { data?: { type?: string; message?: string } };
}

/** One DevTools connection: commands by id, events by name. */
class Cdp {
  private next = 1;
  private readonly waiting = new Map<
    number,
    { resolve: (v: unknown) => void; reject: (e: Error) => void }
  >();
  private readonly listeners = new Map<string, ((params: unknown) => void)[]>();

  private constructor(private readonly ws: WebSocket) {
    ws.on("message", (data) => {
      const message = JSON.parse(String(data));
      if (message.id !== undefined) {
        const w = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) w?.reject(new Error(JSON.stringify(message.error)));
        else w?.resolve(message.result);
      } else
        for (const l of this.listeners.get(message.method) ?? [])
          l(message.params);
    });
  }

  static open(url: string): Promise<Cdp> {
    return new Promise((resolve, reject) => {
      const ws = new WebSocket(url, {
        perMessageDeflate: false,
        maxPayload: 1 << 30,
      });
      ws.on("open", () => resolve(new Cdp(ws)));
      ws.on("error", reject);
    });
  }

  send<T = unknown>(method: string, params: object = {}): Promise<T> {
    const id = this.next++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) =>
      this.waiting.set(id, {
        resolve: resolve as (v: unknown) => void,
        reject,
      }),
    );
  }

  on(method: string, listener: (params: unknown) => void): void {
    this.listeners.set(method, [
      ...(this.listeners.get(method) ?? []),
      listener,
    ]);
  }

  async eval<T>(expression: string): Promise<T> {
    const answer = await this.send<{
      result: { value: T };
      exceptionDetails?: unknown;
    }>("Runtime.evaluate", {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (answer.exceptionDetails)
      throw new Error(
        `${expression.slice(0, 80)}: ${JSON.stringify(answer.exceptionDetails)}`,
      );
    return answer.result.value;
  }

  /** Polls an expression every 50 ms until it is true. */
  async until(expression: string, seconds = 30): Promise<void> {
    const end = Date.now() + seconds * 1000;
    while (Date.now() < end) {
      if (
        await this.eval<boolean>(
          `(() => { try { return !!(${expression}); } catch { return false; } })()`,
        ).catch(() => false)
      )
        return;
      await sleep(50);
    }
    throw new Error(`not true after ${seconds} s: ${expression}`);
  }

  /** Records a trace of `categories` while `during` runs; its events, also kept in PELKO_BENCH_TRACES as NAME.json. */
  async trace(
    name: string,
    categories: string[],
    during: () => Promise<void>,
  ): Promise<TraceEvent[]> {
    const events: TraceEvent[] = [];
    const collect = (p: unknown) =>
      events.push(...(p as { value: TraceEvent[] }).value);
    this.on("Tracing.dataCollected", collect);
    const complete = new Promise<void>((resolve) =>
      this.on("Tracing.tracingComplete", () => resolve()),
    );
    await this.send("Tracing.start", {
      transferMode: "ReportEvents",
      traceConfig: { includedCategories: categories },
    });
    await during();
    await this.send("Tracing.end");
    await complete;
    this.listeners.delete("Tracing.dataCollected");
    this.listeners.delete("Tracing.tracingComplete");
    const keep = process.env.PELKO_BENCH_TRACES;
    if (keep)
      writeFileSync(
        join(keep, `${name}.json`),
        JSON.stringify({ traceEvents: events }),
      );
    return events;
  }

  close(): void {
    this.ws.close();
  }
}

const freePort = () =>
  new Promise<number>((resolve) => {
    const s = createServer().listen(0, "127.0.0.1", () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => resolve(port));
    });
  });

/** The pids of a process and all its descendants, from /proc. */
function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
    } catch {
      // Gone meanwhile.
    }
  }
  const all: number[] = [];
  const walk = (pid: number) => {
    all.push(pid);
    for (const c of children.get(pid) ?? []) walk(c);
  };
  walk(root);
  return all;
}

/** CPU ticks (user + system) used so far by each process of the tree. */
function cpuTicks(root: number): Map<number, number> {
  const ticks = new Map<number, number>();
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // Gone meanwhile.
    }
  }
  return ticks;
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
      const [, kind, out, drawMs] = e.args!.data!.message!.split(" ");
      return { ts: e.ts, kind, outTime: Number(out), drawMs: Number(drawMs) };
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

const CALL = (command: string, args = "{}") => `(async () => {
  const rt = window.__PELKO_RUNTIME__;
  const ws = new WebSocket(rt.origin.replace(/^http/, "ws") + "/ipc?label=" + encodeURIComponent(rt.label));
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onclose = () => reject(new Error("refused")); });
  ws.send(JSON.stringify({ id: 1, cmd: ${JSON.stringify(command)}, args: ${args} }));
  const answer = await new Promise((resolve) => { ws.onmessage = (e) => resolve(JSON.parse(e.data)); });
  ws.close();
  return answer;
})()`;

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
  const paused = await page.trace(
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
  await page.eval(`${button("Go to start")}.click()`);
  await sleep(1000);
  const load1 = loadAverage();
  let playingCpu = "";
  // With PELKO_BENCH_TRACES, also the page's JavaScript profile while playing.
  const keep = process.env.PELKO_BENCH_TRACES;
  const played = await page.trace(
    `${size}-playing`,
    ["devtools.timeline"],
    async () => {
      const before = cpuTicks(pid);
      const started = Date.now();
      if (keep) {
        await page.send("Profiler.enable");
        await page.send("Profiler.setSamplingInterval", { interval: 500 });
        await page.send("Profiler.start");
      }
      await page.eval(`${button("Play")}.click()`);
      await page.until(
        `(() => { const [m, s] = document.querySelector('.tr-time').textContent.split(' / ')[0].split(':').map(Number); return m * 60 + s >= ${PLAY_SECONDS}; })()`,
        3 * PLAY_SECONDS + 30,
      );
      await page.eval(`${button("Pause")}.click()`);
      const seconds = (Date.now() - started) / 1000;
      playingCpu = corePercentByKind(before, cpuTicks(pid), seconds);
      if (keep) {
        const { profile } = await page.send<{ profile: unknown }>(
          "Profiler.stop",
        );
        writeFileSync(
          join(keep, `${size}-playing.cpuprofile`),
          JSON.stringify(profile),
        );
      }
    },
  );
  const drawn = composes(played).filter((c) => c.outTime < PLAY_SECONDS);
  const seconds =
    drawn.length > 1
      ? (drawn[drawn.length - 1].ts - drawn[0].ts) / 1e6
      : Number.NaN;
  const fps = (drawn.length - 1) / seconds;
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
  const target = size === "default" ? 27 : 20;
  lines.push(
    `${size} playing: ${fps.toFixed(1)} fps (floor ${floor.toFixed(1)} fps, ${(fps / floor).toFixed(2)} of it), ${dropped} of ${wanted} slots dropped, compose p50 ${ms(percentile(draw, 0.5))} p95 ${ms(percentile(draw, 0.95))}   target: >= ${target} fps or >= 0.9 of the floor  ${verdict(fps >= target || fps >= 0.9 * floor)}   (load ${load1})`,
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
    const events = await page.trace(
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
    for (const down of downs) {
      const compose = marks.find((c) => c.ts >= down.ts);
      const end = compose && ends.find((t) => t >= compose.ts);
      if (end !== undefined) latencies.push((end - down.ts) / 1000);
    }
    const limit = playing ? 150 : 100;
    const p95 = percentile(latencies, 0.95);
    lines.push(
      `${size} click ${playing ? "playing" : "paused"}: click to paint p50 ${ms(percentile(latencies, 0.5))} p95 ${ms(p95)} over ${latencies.length} of ${downs.length} clicks   target: p95 <= ${limit} ms  ${verdict(p95 <= limit && latencies.length === CLICKS)}   (load ${load})`,
    );
  }
  return lines;
}

test("studio in the program: the reference edit at the default and the maximised window", async () => {
  const folder = execFileSync(
    join(__dirname, "reference-recording"),
    [process.env.PELKO_REFERENCE ?? ""].filter(Boolean),
    {
      encoding: "utf8",
    },
  ).trim();
  const scratch = mkdtempSync(join(tmpdir(), "pelko-studio-program-"));
  const home = join(scratch, "home");
  const recordings = join(home, "Videos", "Pelko");
  mkdirSync(recordings, { recursive: true });
  mkdirSync(join(scratch, "run"), { mode: 0o700 });
  chmodSync(join(scratch, "run"), 0o700);
  for (const name of readdirSync(folder))
    if (name.startsWith(ID))
      linkSync(join(folder, name), join(recordings, name));
  writeFileSync(
    join(recordings, `${ID}.project.json`),
    JSON.stringify(referenceProject()),
  );

  const port = await freePort();
  let program: ChildProcess | null = null;
  let page: Cdp | null = null;
  try {
    program = spawn(
      process.env.PELKO_PROGRAM || join(repo, "build", "pelko"),
      [],
      {
        env: {
          ...process.env,
          HOME: home,
          XDG_CONFIG_HOME: join(home, ".config"),
          XDG_RUNTIME_DIR: join(scratch, "run"),
          PELKO_DEVTOOLS_PORT: String(port),
        },
        stdio: ["ignore", "ignore", "inherit"],
      },
    );
    const pid = program.pid!;
    // The main window's page, once the program's pages answer.
    let url: string | null = null;
    for (let i = 0; i < 300 && url === null; i++) {
      await sleep(200);
      const targets = await fetch(`http://127.0.0.1:${port}/json`)
        .then(
          (r) =>
            r.json() as Promise<
              { type: string; webSocketDebuggerUrl: string }[]
            >,
        )
        .catch(() => []);
      for (const t of targets.filter((t) => t.type === "page")) {
        const c = await Cdp.open(t.webSocketDebuggerUrl).catch(() => null);
        const label = await c
          ?.eval<string>(
            "window.__PELKO_RUNTIME__ && window.__PELKO_RUNTIME__.label",
          )
          .catch(() => null);
        if (label === "main") url = t.webSocketDebuggerUrl;
        c?.close();
      }
    }
    if (!url) throw new Error("the main window's page never answered");
    page = await Cdp.open(url);
    await page.eval(CALL("show_studio"));
    await page.until(
      `[...document.querySelectorAll('.rec-tile')].some((t) => !t.classList.contains('rec-skeleton'))`,
    );
    await page.eval(
      `[...document.querySelectorAll('.rec-tile')].find((t) => !t.classList.contains('rec-skeleton')).click()`,
    );
    await page.until(`document.querySelector('.save-ind[data-opened]')`, 120);
    await page.eval(
      `window.__floorSrc = window.__PELKO_RUNTIME__.origin + '/asset/' + encodeURIComponent(${JSON.stringify(join(recordings, `${ID}.mp4`))}).replace(/%2F/g, '/')`,
    );
    // The audio layers load and are cleaned up after the video: their lanes come last.
    await page.until(
      `document.querySelectorAll('.tl-lane .lane-wave').length >= 2`,
      120,
    );
    await sleep(3000);

    const lines = [
      "studio in the program: the reference recording and edit in the studio of build/pelko, 1920x1080 display, software GL",
    ];
    const sizes = process.env.PELKO_BENCH_SIZES ?? "default,maximised";
    if (sizes.includes("default"))
      lines.push(...(await measure(page, pid, "default")));
    if (sizes.includes("maximised")) {
      await page.eval(`${button("Maximize")}.click()`);
      await page.until(`innerWidth >= 1800`, 10);
      await sleep(2000);
      lines.push(...(await measure(page, pid, "maximised")));
    }
    lines.push(`load average (1, 5, 15 min) at the end: ${loadAverage()}`);
    console.log(lines.join("\n"));
  } finally {
    page?.close();
    program?.kill();
    await new Promise((resolve) =>
      program ? program.once("exit", resolve) : resolve(null),
    );
    rmSync(scratch, { recursive: true, force: true });
  }
});
