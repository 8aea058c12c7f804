import { expect, test, type Page } from "@playwright/test";
import { execFile } from "node:child_process";
import { appendFile, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { makeFixtures, topBoxes, FIXTURE, type Fixtures } from "../media/fixtures";
import { serveMedia, type MediaServer } from "../media/server";
import { bundleModule } from "../support/bundle";
import type * as Entry from "./entry";

declare global {
  interface Window {
    exportTest: typeof Entry;
  }
}

const run = promisify(execFile);
let fixtures: Fixtures;
let server: MediaServer;
let out: string;
let script: Promise<string> | null = null;

test.beforeAll(async () => {
  fixtures = await makeFixtures();
  server = await serveMedia(fixtures.dir);
  out = await mkdtemp(join(tmpdir(), "pelko-export-"));
});
test.afterAll(async () => {
  await server?.close();
  await fixtures?.cleanup();
  await rm(out, { recursive: true, force: true });
});

/** The page with the export on it, and the sink writing into `file`; what reached the sink, in order. */
async function openExportPage(page: Page, file: string) {
  const sink: string[] = [];
  await page.exposeFunction("sinkBegin", async (path: string) => {
    sink.push(`begin ${path}`);
    await writeFile(file, new Uint8Array());
  });
  await page.exposeFunction("sinkChunk", async (b64: string, length: number) => {
    const bytes = Buffer.from(b64, "base64");
    expect(bytes.length).toBe(length);
    sink.push(`chunk ${length}`);
    await appendFile(file, bytes);
  });
  await page.exposeFunction("sinkEnd", async () => void sink.push("end"));
  await page.exposeFunction("sinkAbort", async () => void sink.push("abort"));
  script ??= bundleModule(join(import.meta.dirname, "entry.ts"), "exportTest");
  await page.goto(`${server.origin}/`);
  await page.addScriptTag({ content: await script });
  return sink;
}

interface Probe {
  streams: {
    codec_type: string;
    codec_name: string;
    profile?: string;
    width?: number;
    height?: number;
    nb_read_frames?: string;
    duration?: string;
    sample_rate?: string;
    channels?: number;
  }[];
}

async function probe(file: string): Promise<Probe> {
  const { stdout } = await run("ffprobe", ["-v", "error", "-count_frames", "-show_streams", "-of", "json", file]);
  return JSON.parse(stdout) as Probe;
}

/** Decodes every frame and sample; ffmpeg's complaints, if any. */
async function decodeErrors(file: string): Promise<string> {
  const { stderr } = await run("ffmpeg", ["-v", "error", "-i", file, "-f", "null", "-"]);
  return stderr.trim();
}

// The fixture's 6 s with a 1 s cut and a 2x clip: 2 s + 1 s (2 s of source at 2x) + 1 s = 120 frames.
const EDIT = [
  { kind: "video" as const, start: 0, end: 2, speed: 1 },
  { kind: "video" as const, start: 2, end: 4, speed: 2 },
  { kind: "video" as const, start: 5, end: 6, speed: 1 },
];
const SECONDS = FIXTURE.frames / FIXTURE.fps;

const params = (more: Partial<Entry.RunParams> = {}): Entry.RunParams => ({
  video: server.url("fast.mp4"),
  wav: server.url("rec-1.mic.wav"),
  width: 640,
  height: 360,
  fps: 30,
  seconds: SECONDS,
  entries: EDIT,
  ...more,
});

test("an edit with a cut and a 2x clip exports a fast-start MP4 of H.264 and Opus that decodes frame by frame", async ({
  page,
}) => {
  const file = join(out, "memory.mp4");
  const sink = await openExportPage(page, file);
  const { result, error, logs } = await page.evaluate((p) => window.exportTest.run(p), params());
  expect(error, logs.join("\n")).toBeNull();
  expect(result).toMatchObject({ frames: 120, source: "decode", streamed: false });
  expect(sink[0]).toBe("begin /export/out.mp4");
  expect(sink.at(-1)).toBe("end");

  const bytes = await readFile(file);
  expect(result!.bytes).toBe(bytes.length);
  const boxes = topBoxes(bytes).map((b) => b.type);
  expect(boxes.indexOf("moov")).toBeLessThan(boxes.indexOf("mdat"));
  const { streams } = await probe(file);
  const video = streams.find((s) => s.codec_type === "video")!;
  const audio = streams.find((s) => s.codec_type === "audio")!;
  expect(video).toMatchObject({ codec_name: "h264", width: 640, height: 360, nb_read_frames: "120" });
  expect(["High", "Main", "Constrained Baseline"]).toContain(video.profile);
  expect(audio).toMatchObject({ codec_name: "opus", sample_rate: "48000", channels: 2 });
  expect(Math.abs(Number(audio.duration) - 4)).toBeLessThan(0.05);
  expect(await decodeErrors(file)).toBe("");
});

test("above a lowered memory limit the file goes out while it is made, as fragmented MP4 that decodes frame by frame", async ({
  page,
}) => {
  const file = join(out, "streamed.mp4");
  const sink = await openExportPage(page, file);
  const { result, error, logs } = await page.evaluate((p) => window.exportTest.run(p), params({ memoryLimitBytes: 100_000 }));
  expect(error, logs.join("\n")).toBeNull();
  expect(result).toMatchObject({ frames: 120, streamed: true });
  const bytes = await readFile(file);
  expect(result!.bytes).toBe(bytes.length);
  expect(sink[0]).toBe("begin /export/out.mp4");
  expect(sink.at(-1)).toBe("end");
  const boxes = topBoxes(bytes).map((b) => b.type);
  expect(boxes.slice(0, 3)).toEqual(["ftyp", "moov", "moof"]);
  expect(boxes.filter((b) => b === "moof").length).toBeGreaterThan(1);
  const { streams } = await probe(file);
  expect(streams.find((s) => s.codec_type === "video")).toMatchObject({ codec_name: "h264", nb_read_frames: "120" });
  expect(streams.find((s) => s.codec_type === "audio")).toMatchObject({ codec_name: "opus" });
  expect(await decodeErrors(file)).toBe("");
});

test("a cancel midway writes nothing", async ({ page }) => {
  const file = join(out, "cancelled.mp4");
  const sink = await openExportPage(page, file);
  const { result, error } = await page.evaluate((p) => window.exportTest.run(p), params({ cancelAtFrame: 40 }));
  expect([result, error]).toEqual([null, "Error: cancelled"]);
  expect(sink).toEqual([]);
});
