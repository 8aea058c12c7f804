import { execFile, spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { join } from "node:path";
import { promisify } from "node:util";
import { buildDir } from "./host";

const run = promisify(execFile);

// The frames ffprobe decodes from a video's first stream: what a viewer of the recording gets.
export async function videoFrames(file: string): Promise<number> {
  const { stdout } = await run("ffprobe", [
    ...["-v", "error", "-select_streams", "v:0", "-count_frames"],
    ...["-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1", file],
  ]);
  return Number(stdout.trim());
}

// One frame per turn of the frame rate from the first frame to the stop, while the screen changes.
export function expectedFrames(meta: { durationMs: number; firstFrameOffsetMs: number; fps: number }): number {
  return ((meta.durationMs - meta.firstFrameOffsetMs) / 1000) * meta.fps;
}

// A window on the test's X server that keeps repainting, so a recording of the screen has a
// frame for every turn; stopped by the returned function.
export async function animatedWindow(): Promise<() => Promise<void>> {
  const child = spawn(join(buildDir, "tests", "pelko_animated_window"), ["40", "40", "320", "240"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`pelko_animated_window exited with ${code}`)));
    createInterface({ input: child.stdout! }).once("line", () => resolve());
  });
  return async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const exited = new Promise((resolve) => child.once("exit", resolve));
    child.kill("SIGTERM");
    await exited;
  };
}
