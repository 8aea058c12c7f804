// The desktop program (build/pelko) as the benchmarks drive it: a home folder of its own holding
// the reference recording and a project for it, the studio opened from the library through the
// program's debugging port, and its processes read from /proc.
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
import {
  Cdp,
  commandCall as CALL,
  pageOf,
  sleep,
} from "../ui/src/testing/devtools.cjs";
import type { Project } from "../ui/src/model/project";

export const REFERENCE_ID = "rec-1700000000000";
const repo = join(__dirname, "..");
export const TICKS_PER_SECOND =
  Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim()) ||
  100;

export const freePort = () =>
  new Promise<number>((resolve) => {
    const s = createServer().listen(0, "127.0.0.1", () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => resolve(port));
    });
  });

/** The pids of a process and all its descendants, from /proc. */
export function processTree(root: number): number[] {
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
export function cpuTicks(root: number): Map<number, number> {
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

/** Opens the recording in the studio from the library and waits until its timeline is complete. */
export async function openStudio(page: Cdp): Promise<void> {
  await page.until(
    `[...document.querySelectorAll('.rec-tile')].some((t) => !t.classList.contains('rec-skeleton'))`,
  );
  await page.eval(
    `[...document.querySelectorAll('.rec-tile')].find((t) => !t.classList.contains('rec-skeleton')).click()`,
  );
  // An older build (PELKO_PROGRAM) says its take has opened by its first save.
  await page.until(
    `document.querySelector('.save-ind[data-opened]') || document.querySelector('.save-ind')?.textContent === 'Saved'`,
    120,
  );
  // The audio layers load and are cleaned up after the video: their lanes come last.
  await page.until(
    `document.querySelectorAll('.tl-lane .lane-wave').length >= 2`,
    120,
  );
  await sleep(3000);
}

export interface RunningProgram {
  /** The program's own process; its engine and web view processes are below it. */
  pid: number;
  /** The main window's page. */
  page: Cdp;
  /** The recordings folder of its home. */
  recordings: string;
  /** A folder of the run's own, removed at the end. */
  scratch: string;
  close(): Promise<void>;
}

/**
 * build/pelko (or PELKO_PROGRAM) on the current X display with a home of its own holding the
 * reference recording (folder) and `project` for it, its studio open on them.
 */
export async function startProgram(
  folder: string,
  project: Project,
): Promise<RunningProgram> {
  const scratch = mkdtempSync(join(tmpdir(), "pelko-program-bench-"));
  const home = join(scratch, "home");
  const recordings = join(home, "Videos", "Pelko");
  mkdirSync(recordings, { recursive: true });
  mkdirSync(join(scratch, "run"), { mode: 0o700 });
  chmodSync(join(scratch, "run"), 0o700);
  for (const name of readdirSync(folder))
    if (name.startsWith(REFERENCE_ID))
      linkSync(join(folder, name), join(recordings, name));
  writeFileSync(
    join(recordings, `${REFERENCE_ID}.project.json`),
    JSON.stringify(project),
  );

  const port = await freePort();
  let program: ChildProcess | null = null;
  let page: Cdp | null = null;
  const close = async () => {
    page?.close();
    program?.kill();
    if (program && program.exitCode === null && program.signalCode === null)
      await new Promise((resolve) => program!.once("exit", resolve));
    rmSync(scratch, { recursive: true, force: true });
  };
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
    // The main window's page, once the program's pages answer.
    let url: string | null = null;
    for (let i = 0; i < 300 && url === null; i++) {
      await sleep(200);
      url = await pageOf(port, "main");
    }
    if (!url) throw new Error("the main window's page never answered");
    page = await Cdp.open(url);
    await page.eval(CALL("show_studio"));
    await openStudio(page);
    return { pid: program.pid!, page, recordings, scratch, close };
  } catch (error) {
    await close();
    throw error;
  }
}
