// The studio editor against `pelko --headless`: the reference recording's files copied into the
// program's recordings folder, and the editor bundled into a script mounted over the program's page.
import { test as base, type Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { copyFile, link, mkdir, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { build } from "vite";
import type { RecordingEntry } from "../../src/bridge/types";
import { referenceMeta, referenceMouseTrack, referenceWebcamTiming } from "../../src/testing/reference";
import { programFixture, type Program } from "../bridge-wrappers/fixture";
import { openWindow } from "../support/host";

export type Studio = typeof import("./entry");
declare global {
  interface Window {
    studio: Studio;
  }
}

const bench = join(import.meta.dirname, "..", "..", "..", "bench");
let script: Promise<string> | null = null;
let video: string | null = null;

// React reads process.env.NODE_ENV, which a library build leaves as it is. The editor's style
// sheet comes out beside the script and is put into the page by it.
async function bundle(): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: "warn",
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      target: "chrome102",
      minify: false,
      lib: { entry: join(import.meta.dirname, "entry.tsx"), name: "studio", formats: ["iife"], fileName: () => "studio.js" },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  let code: string | null = null;
  let css = "";
  for (const output of outputs) {
    if (!("output" in output)) continue;
    for (const chunk of output.output) {
      if (chunk.type === "chunk") code = chunk.code;
      else if (chunk.fileName.endsWith(".css")) css += String(chunk.source);
    }
  }
  if (code === null) throw new Error("bundling the studio entry produced no script");
  const sheet = `addEventListener("DOMContentLoaded", () => { const s = document.createElement("style"); s.textContent = ${JSON.stringify(css)}; document.head.append(s); });`;
  return sheet + "\n" + code;
}

/** The reference recording's 60 s video, made once per machine by bench/reference-recording. */
function referenceVideo(): string {
  video ??= join(execFileSync(join(bench, "reference-recording"), { encoding: "utf8" }).trim(), "rec-1700000000000.mp4");
  return video;
}

/**
 * A copy of the reference recording under a new id: its video, metadata and pointer file, a
 * project when given, and its webcam take with `webcam`.
 */
export async function copyReference(
  program: Program,
  id: string,
  project?: string,
  { webcam = false } = {},
): Promise<RecordingEntry> {
  const dir = program.home.recordings;
  await mkdir(dir, { recursive: true });
  const meta: RecordingEntry = { ...referenceMeta, id, videoFile: `${id}.mp4`, sizeBytes: 0 };
  // A hard link: the same bytes without another 120 MB on disk (a copy across file systems).
  await link(referenceVideo(), join(dir, meta.videoFile)).catch(() => copyFile(referenceVideo(), join(dir, meta.videoFile)));
  await writeFile(join(dir, `${id}.meta.json`), JSON.stringify(meta, null, 2));
  await writeFile(join(dir, `${id}.mouse.json`), JSON.stringify(referenceMouseTrack()));
  if (project !== undefined) await writeFile(join(dir, `${id}.project.json`), project);
  if (webcam) {
    await copyFile(join(dirname(referenceVideo()), "rec-1700000000000.webcam.webm"), join(dir, `${id}.webcam.webm`));
    await writeFile(join(dir, `${id}.webcam.json`), JSON.stringify(referenceWebcamTiming));
  }
  return meta;
}

/** The program's page with the editor open on `meta`. */
export async function openStudio(page: Page, meta: RecordingEntry): Promise<void> {
  await page.waitForFunction(() => window.studio !== undefined);
  await page.evaluate((meta) => window.studio.mount(meta), meta);
  await page.locator(".editor-top").waitFor();
}

export const test = base.extend<{ studioPage: Page }, { program: Program }>({
  program: [programFixture, { scope: "worker" }],
  studioPage: async ({ context, program }, use) => {
    // The first run on a machine also encodes the reference video.
    test.setTimeout(300_000);
    script ??= bundle();
    await use(await openWindow(context, program.host, "main", await script));
  },
});

export { expect } from "@playwright/test";
