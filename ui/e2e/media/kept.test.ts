import { expect, test } from "@playwright/test";
import { spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import pixelmatch from "pixelmatch";
import { openMediaPage } from "./page";
import { serveMedia, type MediaServer } from "./server";
import type * as Entry from "./entry";

declare global {
  interface Window {
    media: typeof Entry;
  }
}

// HD colour bars (saturated primaries, greys, ramps), encoded as the recorder's files are: BT.709,
// limited range, 4:2:0.
const [W, H] = [640, 360];
const BT709 = ["-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"];

function run(command: string, args: string[]): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"] });
    const out: Buffer[] = [];
    let errors = "";
    child.stdout.on("data", (d: Buffer) => out.push(d));
    child.stderr.on("data", (d) => (errors += d));
    child.on("error", reject);
    child.on("exit", (code) => (code === 0 ? resolve(Buffer.concat(out)) : reject(new Error(`${command}: ${errors}`))));
  });
}

let dir: string;
let server: MediaServer;
let reference: Buffer;

test.beforeAll(async () => {
  dir = await mkdtemp(join(tmpdir(), "pelko-kept-"));
  const file = join(dir, "bt709.mp4");
  await run("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", `smptehdbars=size=${W}x${H}:rate=30:duration=1`],
    ...["-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "libx264", "-preset", "superfast"],
    ...BT709,
    file,
  ]);
  // ffmpeg's own RGB of the frame at 0.5 s, read as BT.709 limited range.
  reference = await run("ffmpeg", [
    ...["-hide_banner", "-loglevel", "error", "-i", file, "-ss", "0.5", "-frames:v", "1"],
    ...["-vf", "scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgba"],
    ...["-f", "rawvideo", "-"],
  ]);
  server = await serveMedia(dir);
});
test.afterAll(async () => {
  await server?.close();
  await rm(dir, { recursive: true, force: true });
});
test.beforeEach(async ({ page }) => openMediaPage(page, server));

const differing = (a: ArrayLike<number>, b: ArrayLike<number>, threshold: number) =>
  pixelmatch(Uint8Array.from(a), Uint8Array.from(b), null, W, H, { threshold });

function meanDifference(a: ArrayLike<number>, b: ArrayLike<number>): number {
  let sum = 0;
  for (let i = 0; i < a.length; i += 4) for (let c = 0; c < 3; c++) sum += Math.abs(a[i + c] - b[i + c]);
  return sum / ((a.length / 4) * 3);
}

test("a BT.709 limited-range frame turned into a kept canvas either way shows what the frame drawn straight shows", async ({
  page,
}) => {
  const r = await page.evaluate((url) => window.media.keptComparison(url, 0.5), server.url("bt709.mp4"));
  expect(r.colour).toEqual({ matrix: "bt709", fullRange: false });
  // The drawer tests' tolerance: at most 0.1 % of the pixels past pixelmatch's 0.1.
  for (const how of ["copy", "draw"] as const)
    expect(differing(r.direct, r.kept[how], 0.1), how).toBeLessThanOrEqual(W * H * 0.001);
  // And the straight draw reads the colours as ffmpeg does. Its chroma is interpolated otherwise,
  // so the bars' edges differ: 1.6 levels on average here, against 3.8 read as BT.601 and 10.7
  // read as full range.
  expect(meanDifference(r.direct, reference)).toBeLessThan(2.5);
});
