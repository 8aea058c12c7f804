import { spawn, type ChildProcess } from "node:child_process";
import { chmod, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";
import type { BrowserContext, Page } from "@playwright/test";

const here = dirname(fileURLToPath(import.meta.url));
export const buildDir = process.env.PELKO_BUILD_DIR ?? join(here, "..", "..", "..", "build");

export interface Host {
  origin: string;
  secret: string;
  process: ChildProcess;
  stop: () => Promise<void>;
}

export interface HostOptions {
  // Added to the host's environment, e.g. a HOME of the test's own.
  env?: Record<string, string>;
}

// Starts a headless host (`pelko --headless`, or the test host with extra commands) and reads the
// two lines it prints: the server's address and the path of the file that holds the secret.
export async function startHost(binary: string, args: string[] = [], options: HostOptions = {}): Promise<Host> {
  // A runtime folder of its own: its single-instance socket meets no other copy.
  const runtimeDir = await mkdtemp(join(tmpdir(), "pelko-e2e-runtime-"));
  await chmod(runtimeDir, 0o700);
  const child = spawn(binary, args, {
    stdio: ["ignore", "pipe", "inherit"],
    env: { ...process.env, ...options.env, XDG_RUNTIME_DIR: runtimeDir },
  });
  const lines = createInterface({ input: child.stdout! });
  const first: string[] = [];
  await new Promise<void>((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`${binary} exited with ${code} before it was ready`)));
    lines.on("line", (line) => {
      first.push(line);
      if (first.length === 2) resolve();
    });
  });
  const secret = (await readFile(first[1], "utf8")).trim();
  const stop = async () => {
    // A process ended by a signal has no exit code, and waiting for its exit again would never end.
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once("exit", resolve));
      child.kill("SIGTERM");
      await exited;
    }
    await rm(runtimeDir, { recursive: true, force: true });
  };
  return { origin: first[0], secret, process: child, stop };
}

// Opens the program's page as the window with `label` sees it: the secret as the shell's cookie,
// and the runtime the shell injects before any script runs.
export async function openWindow(context: BrowserContext, host: Host, label: string, extraScript = ""): Promise<Page> {
  await context.addCookies([{ name: "pelko_token", value: host.secret, url: host.origin, httpOnly: true, sameSite: "Strict" }]);
  const page = await context.newPage();
  await page.addInitScript(
    ({ label, origin, extraScript }) => {
      (window as unknown as { __PELKO_RUNTIME__: unknown }).__PELKO_RUNTIME__ = Object.freeze({ label, origin });
      if (extraScript) (0, eval)(extraScript);
    },
    { label, origin: host.origin, extraScript },
  );
  await page.goto(`${host.origin}/index.html`);
  return page;
}

export interface PrivateHome {
  dir: string;
  // The recordings folder the program sees with this home.
  recordings: string;
  env: Record<string, string>;
  remove: () => Promise<void>;
}

// A home folder of the test's own, so the program's recordings folder is a fresh temporary one.
export async function privateHome(): Promise<PrivateHome> {
  const dir = await mkdtemp(join(tmpdir(), "pelko-e2e-home-"));
  return {
    dir,
    recordings: join(dir, "Videos", "Pelko"),
    env: { HOME: dir, XDG_CONFIG_HOME: join(dir, ".config") },
    remove: () => rm(dir, { recursive: true, force: true }),
  };
}
