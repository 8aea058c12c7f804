// Start-up times of the desktop program, each start as a new user's (own home and runtime folder),
// measured from exec: page server listening, the launcher's navigation start, its first contentful
// paint, and its source cards filled (monitors listed, every thumbnail decoded). Beside them the
// floor: an empty page's first paint in a bare Qt WebEngine window (the page runner). Each start
// is also watched on the screen, to the launcher's card fully painted.
// Run inside an X session:   node bench/startup.mjs [runs] [other-pelko...]   (PELKO_BIN, PELKO_PAGE_RUNNER override)
// With other builds named (a kept copy of an older binary), every round starts each build in turn,
// so that a comparison on a busy machine sees the same load on both sides.
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { setTimeout as sleep } from "node:timers/promises";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const runs = Number(process.argv[2] ?? 5);
const builds = [process.env.PELKO_BIN ?? path.join(root, "build/pelko"), ...process.argv.slice(3)];
const runner = process.env.PELKO_PAGE_RUNNER ?? path.join(root, "build/bench/pelko_page_runner");
// The tests' DevTools client; it finds "ws" through NODE_PATH (the page's node_modules).
const { Cdp } = createRequire(import.meta.url)(path.join(root, "ui/src/testing/devtools.cjs"));
async function evaluate(url, expression) {
  const page = await Cdp.open(url);
  try {
    return await page.eval(expression);
  } finally {
    page.close();
  }
}
// What the screen showed: the desktop tests' reading of the screen probe's lines.
const { readWatch, cardFrames } = createRequire(import.meta.url)(path.join(root, "tests/desktop/screen_frames.cjs"));

const now = () => performance.timeOrigin + performance.now();

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A fresh home, as a new user's first start has.
function newUserEnv() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "pelko-startup-"));
  const run = path.join(home, "run");
  fs.mkdirSync(run, { mode: 0o700 });
  return {
    home,
    env: {
      ...process.env,
      HOME: home,
      XDG_RUNTIME_DIR: run,
      XDG_CONFIG_HOME: path.join(home, ".config"),
      XDG_DATA_HOME: path.join(home, ".local/share"),
      XDG_CACHE_HOME: path.join(home, ".cache"),
    },
  };
}

// The program's start-up steps (PELKO_STARTUP_TRACE), each by its first and its last time, in ms
// from t0; an answer's duration and a call's arguments are left out of its name.
function traceSteps(stderr, t0) {
  const steps = new Map();
  for (const line of stderr.split("\n")) {
    const m = /^\[startup\] \+[\d.]+ ms @([\d.]+) (.*)$/.exec(line);
    if (!m) continue;
    const name = m[2].replace(/^(answer .*) \d+ ms$/, "$1").replace(/^(call \S+ \(\w+\)) .*$/, "$1");
    const at = Number(m[1]) - t0;
    steps.set(name, { first: steps.get(name)?.first ?? at, last: at });
  }
  return steps;
}

// The breakdown's rows: a step of the trace by its first time, or by its last ("last ...").
const BREAKDOWN = [
  ["run (libraries loaded, main reached)", "run"],
  ["toolkit started", "toolkit started"],
  ["engine profile made", "engine profile made"],
  ["page server listening", "page server listening"],
  ["launcher window shown", "window launcher shown"],
  ["launcher window exposed", "window launcher exposed"],
  ["launcher page loading", "page launcher loading"],
  ["launcher page loaded", "page launcher loaded"],
  ["monitors listed", "answer list_monitors (launcher)"],
  ["windows listed", "answer list_windows (launcher)"],
  ["microphones listed", "answer list_audio_inputs (launcher)"],
  ["last thumbnail answered", "last answer screen_thumbnail (launcher)"],
  ["launcher revealed by its page", "window launcher revealed by its page"],
  ["launcher revealed by the shell (page never did)", "window launcher revealed by the shell: its page never did"],
  ["held pages start", "held pages start"],
];
function stepAt(steps, key) {
  const last = key.startsWith("last ");
  const step = steps.get(last ? key.slice(5) : key);
  return step === undefined ? undefined : last ? step.last : step.first;
}

// Listening TCP sockets of the process other than `except`, from /proc.
function listeningPorts(pid, except) {
  let inodes;
  try {
    inodes = new Set(
      fs
        .readdirSync(`/proc/${pid}/fd`)
        .map((fd) => {
          try {
            return /^socket:\[(\d+)\]$/.exec(fs.readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1];
          } catch {
            return undefined;
          }
        })
        .filter(Boolean),
    );
  } catch {
    return [];
  }
  const ports = [];
  for (const line of fs.readFileSync(`/proc/${pid}/net/tcp`, "utf8").split("\n").slice(1)) {
    const f = line.trim().split(/\s+/);
    if (f.length < 10 || f[3] !== "0A" || !inodes.has(f[9])) continue;
    const port = parseInt(f[1].split(":")[1], 16);
    if (port !== except) ports.push(port);
  }
  return ports;
}

// In the launcher: navigation start and first contentful paint (epoch ms), and when every source
// card shows its thumbnail; `late` when the cards were already filled at the first look.
const launcherProbe = `(async () => {
  if (!window.__PELKO_RUNTIME__ || window.__PELKO_RUNTIME__.label !== "launcher") return null;
  const filled = () => {
    const thumbs = [...document.querySelectorAll(".pick-thumb")];
    return thumbs.length > 0 && thumbs.every((t) => { const i = t.querySelector("img"); return i && i.complete && i.naturalWidth > 0; });
  };
  const late = filled();
  const cards = await new Promise((resolve) => {
    const check = () => (filled() ? resolve(performance.now()) : setTimeout(check, 2));
    check();
  });
  const paint = await new Promise((resolve) => {
    const seen = () => performance.getEntriesByName("first-contentful-paint")[0];
    const wait = () => (seen() ? resolve(seen().startTime) : setTimeout(wait, 5));
    wait();
  });
  return { origin: performance.timeOrigin, fcp: performance.timeOrigin + paint, cards: performance.timeOrigin + cards, late };
})()`;

async function programStart(pelko) {
  const { home, env } = newUserEnv();
  const devtools = await freePort();
  const t0 = now();
  const child = spawn(pelko, [], { env: { ...env, PELKO_DEVTOOLS_PORT: String(devtools) }, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  let listening = null;
  let probe = null;
  const deadline = t0 + 20000;
  try {
    while (now() < deadline && listening === null) {
      if (listeningPorts(child.pid, devtools).length > 0) listening = now();
      else await sleep(2);
    }
    while (now() < deadline && probe === null) {
      let targets = [];
      try {
        targets = (await (await fetch(`http://127.0.0.1:${devtools}/json`)).json()).filter((t) => t.type === "page");
      } catch {
        // not listening yet
      }
      for (const t of targets) {
        probe = await evaluate(t.webSocketDebuggerUrl, launcherProbe).catch(() => null);
        if (probe) break;
      }
      if (!probe) await sleep(10);
    }
    if (!probe) throw new Error(`no launcher page within 20 s\n${stderr}`);
  } finally {
    child.kill("SIGTERM");
    await exited;
    fs.rmSync(home, { recursive: true, force: true });
  }
  return {
    listening: listening - t0,
    navigation: probe.origin - t0,
    fcp: probe.fcp - t0,
    cards: probe.cards - t0,
    late: probe.late,
  };
}

// On the screen, as a new user sees the first start: the whole screen read on a 16-pixel grid
// every 40 ms by one X connection (the desktop tests' screen probe), from before the start until
// the picture has long settled. The card is where the settled picture differs from the empty
// desktop; it is fully painted from the first read that shows all of it (and every read after).
const screenProbe = process.env.PELKO_SCREEN_PROBE ?? path.join(root, "build/tests/pelko_screen_probe");
const watchMs = Number(process.env.PELKO_BENCH_PAINT_MS ?? 10000);
const GRID = 16;
const EVERY_MS = 40;

async function paintedStart(pelko) {
  const { home, env } = newUserEnv();
  const watcher = spawn(screenProbe, ["watch", String(GRID), String(EVERY_MS), String(Math.ceil(watchMs / EVERY_MS))], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  let text = "";
  watcher.stdout.setEncoding("utf8");
  const firstRead = new Promise((resolve) => watcher.stdout.once("data", resolve));
  watcher.stdout.on("data", (d) => (text += d));
  const watched = new Promise((resolve) => watcher.on("exit", resolve));
  await firstRead;
  const t0 = now();
  const child = spawn(pelko, [], { env: { ...env, PELKO_STARTUP_TRACE: "1" }, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const code = await watched;
  child.kill("SIGTERM");
  await exited;
  fs.rmSync(home, { recursive: true, force: true });
  if (code !== 0) throw new Error(`the screen probe ended with ${code}`);
  const seen = cardFrames(readWatch(text), t0);
  if (seen === null) throw new Error(`nothing was painted within ${watchMs} ms`);
  return { ...seen, steps: traceSteps(stderr, t0), load: os.loadavg()[0] };
}

const floorPage =
  "data:text/html," +
  encodeURIComponent(`<p>.</p><script>
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) {
    if (e.name === "first-contentful-paint") { console.log("fcp " + (performance.timeOrigin + e.startTime)); console.log("bench:done"); }
  }
}).observe({ type: "paint", buffered: true });
</script>`);

async function floorStart() {
  const { home, env } = newUserEnv();
  const t0 = now();
  const child = spawn(runner, [floorPage, "20"], { env, stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  child.stdout.on("data", (d) => (out += d));
  const code = await new Promise((resolve) => child.on("exit", resolve));
  fs.rmSync(home, { recursive: true, force: true });
  const fcp = /fcp ([\d.]+)/.exec(out);
  if (code !== 0 || !fcp) throw new Error(`the page runner ended with ${code}: ${out}`);
  return Number(fcp[1]) - t0;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (v) => `${Math.round(v)} ms`;

// Cold: the system's file cache emptied before each start (when this user may), as after a boot.
const cold = process.env.PELKO_BENCH_WARM !== "1" && canDropCaches();
function canDropCaches() {
  try {
    fs.accessSync("/proc/sys/vm/drop_caches", fs.constants.W_OK);
    return true;
  } catch {
    return false;
  }
}
function dropCaches() {
  if (!cold) return;
  execFileSync("sync");
  fs.writeFileSync("/proc/sys/vm/drop_caches", "3");
}

const starts = builds.map(() => []);
const painted = builds.map(() => []);
const floors = [];
if (!cold) {
  for (const pelko of builds) await programStart(pelko); // the first start fills the system's file cache; not counted
  await floorStart();
}
for (let i = 0; i < runs; i++) {
  for (const [b, pelko] of builds.entries()) {
    dropCaches();
    starts[b].push(await programStart(pelko));
    dropCaches();
    painted[b].push(await paintedStart(pelko));
  }
  dropCaches();
  floors.push(await floorStart());
}
const row = (name, values, target) =>
  console.log(`${name.padEnd(36)} median ${ms(median(values)).padStart(8)}   max ${ms(Math.max(...values)).padStart(8)}${target ? "   " + target : ""}`);
const floor = median(floors);
console.log(`start-up over ${runs} ${cold ? "cold starts (file cache emptied before each)" : "warm starts (file cache full)"}, each a new user's, from exec; load average ${os.loadavg().map((l) => l.toFixed(2)).join(" ")}`);
for (const [b, pelko] of builds.entries()) {
  const own = starts[b];
  if (builds.length > 1) console.log(`${pelko}:`);
  const fcp = median(own.map((s) => s.fcp));
  row("page server listening", own.map((s) => s.listening));
  row("launcher navigation start", own.map((s) => s.navigation));
  row("launcher first contentful paint", own.map((s) => s.fcp), `target ≤ 600 ms and ≤ floor + 250 ms (${ms(floor + 250)})`);
  row("launcher source cards filled", own.map((s) => s.cards), "target ≤ 1000 ms");
  console.log(`first paint − floor: ${ms(fcp - floor)}${own.some((s) => s.late) ? "   (cards were filled before the first look in some runs: their time is an upper bound)" : ""}`);
  const seen = painted[b];
  row("fresh HOME: first paint on the screen", seen.map((s) => s.firstPaint));
  const loads = seen.map((s) => s.load.toFixed(1)).join(" ");
  row("fresh HOME: launcher card fully painted", seen.map((s) => s.full), `target ≤ floor + 500 ms (${ms(floor + 500)}); load ${loads}`);
  const whole = seen.filter((s) => s.firstShare >= 0.99).length;
  console.log(
    `fresh HOME: the first paint showed the whole card in ${whole} of ${seen.length} starts (share of the card at the first paint: ${seen.map((s) => Math.round(s.firstShare * 100) + "%").join(" ")})   target: every start`,
  );
  console.log(`fresh HOME: reads showing part of the card after the first paint ${seen.map((s) => s.partial).join(" ")}   target: 0`);
  // The watched starts run to the end: their trace has the reveal. The page's own figures come
  // from the starts above, which a DevTools client watched.
  console.log("fresh HOME: start-up steps, median from exec (the program's trace; the page's paint and cards from the starts above):");
  const steps = [
    ...BREAKDOWN.map(([name, key]) => [name, seen.map((s) => stepAt(s.steps, key)).filter((v) => v !== undefined)]),
    ["page's first contentful paint", own.map((s) => s.fcp)],
    ["page's source cards filled", own.map((s) => s.cards)],
    ["first paint on the screen", seen.map((s) => s.firstPaint)],
    ["card fully painted on the screen", seen.map((s) => s.full)],
  ]
    .filter(([, values]) => values.length > 0)
    .sort((a, b) => median(a[1]) - median(b[1]));
  for (const [name, values] of steps) {
    const some = values.length < seen.length ? `   (in ${values.length} of ${seen.length} starts)` : "";
    console.log(`  ${name.padEnd(48)} ${ms(median(values)).padStart(8)}${some}`);
  }
}
row("floor: empty page's first paint", floors);
