import type { Page } from "@playwright/test";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";

// A page benchmark prints each figure as a console line "bench:figure {name, value}" and ends with
// "bench:done", or "bench:fail …"; the same page runs in Chromium and, through the page runner
// (bench/page_runner.cpp), in the program's own engine.

export interface PageFigure<T> {
  name: string;
  value: T;
}

const repo = join(__dirname, "..");

/** The figures of a page's console lines; a "bench:fail" line throws. */
export function pageFigures<T>(lines: string[]): PageFigure<T>[] {
  const fail = lines.find((l) => l.startsWith("bench:fail"));
  if (fail) throw new Error(fail);
  return lines.filter((l) => l.startsWith("bench:figure ")).map((l) => JSON.parse(l.slice(13)) as PageFigure<T>);
}

/**
 * The Qt WebEngine half, in a desktop session of its own: the page's figures, or why there are none.
 * PELKO_PAGE_RUNNER names another runner (an older build, to compare the two in one session).
 * The page has `seconds` to end; `started` is told the session's process (the runner is below it).
 */
export function figuresInQt<T>(
  url: string,
  { seconds = 900, started }: { seconds?: number; started?: (pid: number) => void } = {},
): Promise<PageFigure<T>[] | string> {
  const runner = process.env.PELKO_PAGE_RUNNER || join(repo, "build", "bench", "pelko_page_runner");
  if (!existsSync(runner)) return Promise.resolve("not built (cmake target pelko_page_runner)");
  return new Promise((resolve) => {
    const child = spawn(join(repo, "scripts", "desktop-session"), [runner, url, String(seconds)], {
      stdio: ["ignore", "pipe", "inherit"],
    });
    if (child.pid) started?.(child.pid);
    const lines: string[] = [];
    createInterface({ input: child.stdout! }).on("line", (l) => lines.push(l));
    child.on("exit", (code) => {
      try {
        resolve(code === 0 ? pageFigures<T>(lines) : `runner ended with ${code}: ${lines.slice(-3).join(" | ")}`);
      } catch (error) {
        resolve(String(error));
      }
    });
  });
}

/**
 * The page's figures in Chromium (Playwright's page) and in Qt WebEngine, each engine left out
 * unless PELKO_BENCH_ENGINES ("chromium,qt") names it; a left-out or failed engine answers why.
 */
export async function figuresInEngines<T>(
  page: Page,
  url: string,
): Promise<{ chromium: PageFigure<T>[] | string; qt: PageFigure<T>[] | string }> {
  const engines = process.env.PELKO_BENCH_ENGINES ?? "chromium,qt";
  const left = "left out (PELKO_BENCH_ENGINES)";
  let chromium: PageFigure<T>[] | string = left;
  if (engines.includes("chromium")) {
    const lines: string[] = [];
    const done = new Promise<void>((resolve) =>
      page.on("console", (m) => {
        lines.push(m.text());
        if (/^bench:(done|fail)/.test(m.text())) resolve();
      }),
    );
    await page.goto(url);
    await done;
    chromium = pageFigures<T>(lines);
  }
  const qt = engines.includes("qt") ? await figuresInQt<T>(url) : left;
  return { chromium, qt };
}
