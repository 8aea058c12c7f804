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
 */
export function figuresInQt<T>(url: string): Promise<PageFigure<T>[] | string> {
  const runner = process.env.PELKO_PAGE_RUNNER || join(repo, "build", "bench", "pelko_page_runner");
  if (!existsSync(runner)) return Promise.resolve("not built (cmake target pelko_page_runner)");
  return new Promise((resolve) => {
    const child = spawn(join(repo, "scripts", "desktop-session"), [runner, url, "900"], {
      stdio: ["ignore", "pipe", "inherit"],
    });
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
