import { mkdir, readFile, symlink, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { expect, test } from "./fixture";

// The command wrappers against the real program: what they send reaches the commands, and what
// the commands answer comes back in the shape the views expect.

const meta = (id: string, startedAtMs: number) => ({
  id,
  videoFile: `${id}.mp4`,
  width: 1920,
  height: 1080,
  fps: 60,
  monitor: { x: 0, y: 0, width: 1920, height: 1080 },
  captureKind: "region",
  crop: { x: 100, y: 50, width: 640, height: 360 },
  mic: null,
  systemAudio: null,
  pauses: [],
  startedAtMs,
  durationMs: 4000,
  firstFrameOffsetMs: 12.5,
});

test("the recordings folder, its listing and its text files", async ({ open, program }) => {
  const page = await open("main");
  const dir = await page.evaluate(() => window.pelko.recordingsDir());
  expect(dir).toBe(program.home.recordings);

  const video = Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 256));
  await writeFile(join(dir, "rec-1000.mp4"), video);
  await writeFile(join(dir, "rec-1000.meta.json"), JSON.stringify(meta("rec-1000", 1000), null, 2));
  await writeFile(join(dir, "rec-1000.mouse.json"), '{"samples":[[0,10,20,1]],"clicks":[],"keys":[]}');

  const result = await page.evaluate(async () => {
    const p = window.pelko;
    const listed = await p.listRecordings();
    await p.renameRecording("rec-1000", "Intro take");
    const renamed = (await p.listRecordings())[0];
    await p.writeRecordingText("rec-1000.project.json", '{"kind":"pelko-project","title":"Grüße ✓"}');
    return {
      listed,
      name: renamed.name,
      size: p.contentSize(renamed),
      project: await p.readRecordingText("rec-1000.project.json"),
      missing: await p.readRecordingText("rec-1000.webcam.json"),
      refused: await p.readRecordingText("../escape.json"),
      refusedWrite: await p.writeRecordingText("../escape.json", "x").catch((e: unknown) => e),
      track: await p.readMouseData("rec-1000"),
      badId: await p.readMouseData("../rec").catch((e: unknown) => e),
    };
  });
  expect(result.listed).toEqual([{ ...meta("rec-1000", 1000), sizeBytes: 1000 }]);
  expect(result.name).toBe("Intro take");
  expect(result.size).toEqual({ w: 640, h: 360 });
  expect(result.project).toBe('{"kind":"pelko-project","title":"Grüße ✓"}');
  expect(result.missing).toBeNull();
  expect(result.refused).toBeNull();
  expect(result.refusedWrite).toBe("invalid file name");
  expect(result.track).toEqual({ samples: [[0, 10, 20, 1]], clicks: [], keys: [] });
  expect(result.badId).toBe("invalid id");
  expect(await readFile(join(dir, "rec-1000.project.json"), "utf8")).toBe(result.project);
});

test("media the studio imports and reads by path", async ({ open, program }) => {
  const page = await open("main");
  const dir = await page.evaluate(() => window.pelko.recordingsDir());
  const picked = join(program.home.dir, "picked");
  await mkdir(picked, { recursive: true });
  // The smallest PNG there is: one transparent pixel.
  const png = Buffer.from(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000" +
      "1f15c4890000000d49444154789c636000010000050001a5f645400000000049454e44ae426082",
    "hex",
  );
  await writeFile(join(picked, "dot.png"), png);
  await writeFile(join(picked, "preset.json"), '{"kind":"pelko-style"}');
  await writeFile(join(picked, "clip.mpeg4x"), "?");

  const result = await page.evaluate(async (picked) => {
    const p = window.pelko;
    return {
      imported: await p.importMedia("rec-1000", `${picked}/dot.png`),
      dataUrl: await p.readImageDataUrl(`${picked}/dot.png`),
      text: await p.readTextAbs(`${picked}/preset.json`),
      unsupported: await p.importMedia("rec-1000", `${picked}/clip.mpeg4x`).catch((e: unknown) => e),
    };
  }, picked);
  expect(result.imported).toMatch(/^rec-1000\.media-\d+\.png$/);
  expect(await readFile(join(dir, result.imported))).toEqual(png);
  expect(result.dataUrl).toBe(`data:image/png;base64,${png.toString("base64")}`);
  expect(result.text).toBe('{"kind":"pelko-style"}');
  expect(result.unsupported).toBe("unsupported file type");
});

test("files written through the export sink hold exactly the bytes sent", async ({ open, program }) => {
  const page = await open("main");
  const preset = join(program.home.dir, "pelko-style.json");
  const chunks = join(program.home.dir, "chunks.bin");
  await page.evaluate(
    async ({ preset, chunks }) => {
      const p = window.pelko;
      await p.writeTextFile(preset, '{"name":"Café ✓"}');
      // Views into one larger buffer: each chunk must carry only its own bytes.
      const whole = new Uint8Array(64).map((_, i) => i);
      await p.exportBegin(chunks);
      await p.exportChunk(whole.subarray(10, 20));
      await p.exportChunk(new Uint8Array(whole.buffer, 40, 4));
      await p.exportChunk(new Uint8Array([200, 201]));
      await p.exportEnd();
    },
    { preset, chunks },
  );
  expect(await readFile(preset, "utf8")).toBe('{"name":"Café ✓"}');
  expect([...(await readFile(chunks))]).toEqual([10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 40, 41, 42, 43, 200, 201]);

  const notStarted = await page.evaluate(() => window.pelko.exportChunk(new Uint8Array([1])).catch((e: unknown) => e));
  expect(notStarted).toBe("export not started");
});

test("two windows write their own files through the sink at the same time", async ({ open, program }) => {
  const studio = await open("main");
  const launcher = await open("launcher");
  const video = join(program.home.dir, "studio.bin");
  const preset = join(program.home.dir, "preset.json");
  await studio.evaluate(async (video) => {
    await window.pelko.exportBegin(video);
    await window.pelko.exportChunk(new Uint8Array([1, 2]));
  }, video);
  // A whole file from the other window while the studio's stays open.
  await launcher.evaluate((preset) => window.pelko.writeTextFile(preset, "{}"), preset);
  await studio.evaluate(async () => {
    await window.pelko.exportChunk(new Uint8Array([3]));
    await window.pelko.exportEnd();
  });
  expect([...(await readFile(video))]).toEqual([1, 2, 3]);
  expect(await readFile(preset, "utf8")).toBe("{}");
});

test("the recorder's wrappers with no recording running", async ({ open }) => {
  const page = await open("launcher");
  const result = await page.evaluate(async () => {
    const p = window.pelko;
    const caught = (promise: Promise<unknown>) => promise.catch((e: unknown) => ({ rejected: e }));
    return {
      recording: await p.isRecording(),
      stop: await caught(p.stopRecording()),
      pause: await caught(p.pauseRecording()),
      resume: await caught(p.resumeRecording()),
      cancel: await p.cancelRecording(),
      start: await caught(p.startRecording({ mode: "screen" as never, fps: 30, mic: false, systemAudio: false })),
    };
  });
  expect(result).toEqual({
    recording: false,
    stop: { rejected: "No recording in progress" },
    pause: { rejected: "No recording in progress" },
    resume: { rejected: "No recording in progress" },
    cancel: undefined,
    start: { rejected: "Unknown capture mode: screen" },
  });
});

test("the window wrappers act on the program's windows", async ({ open }) => {
  const page = await open("launcher");
  const result = await page.evaluate(async () => {
    const p = window.pelko;
    const visible = (label: string) => p.invoke<boolean>("window:is_visible", { label });
    await p.showStudio();
    const studio = await visible("main");
    await p.hideLauncher();
    const hidden = await visible("launcher");
    await p.showLauncher();
    return {
      studio,
      hidden,
      shown: await visible("launcher"),
      excluded: await p.excludeFromCapture("launcher"),
      unknown: await p.excludeFromCapture("Launcher").catch((e: unknown) => e),
      notWeb: await p.openUrl("file:///etc/passwd").catch((e: unknown) => e),
      desktop: p.isDesktopApp(),
    };
  });
  expect(result).toEqual({
    studio: true,
    hidden: false,
    shown: true,
    excluded: undefined,
    unknown: "no window 'Launcher'",
    notWeb: "only web pages can be opened",
    desktop: true,
  });
});

test("recording files load through ranged asset fetches, and nothing outside the folder does", async ({ open, program }) => {
  const page = await open("main");
  const dir = await page.evaluate(() => window.pelko.recordingsDir());
  const bytes = Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * 7) % 256));
  await writeFile(join(dir, "rec-2000 take #1.mp4"), bytes);
  const secret = join(program.home.dir, "secret.txt");
  await writeFile(secret, "not yours");
  await symlink(secret, join(dir, "rec-2000.link.txt"));

  const result = await page.evaluate(
    async ({ dir, secret }) => {
      const p = window.pelko;
      const get = async (url: string, range?: string) => {
        const response = await fetch(url, range ? { headers: { Range: range } } : {});
        return {
          status: response.status,
          range: response.headers.get("Content-Range"),
          bytes: response.ok ? [...new Uint8Array(await response.arrayBuffer())] : [],
        };
      };
      const origin = new URL(p.recordingFileUrl(dir, "x")).origin;
      // "/" percent-encoded too, so that the browser cannot tidy the ".." away before sending.
      const encodedWhole = (path: string) => `${origin}/asset/${encodeURIComponent(path)}`;
      return {
        url: p.recordingFileUrl(dir, "rec-2000 take #1.mp4"),
        middle: await get(p.recordingFileUrl(dir, "rec-2000 take #1.mp4"), "bytes=1000-1009"),
        tail: await get(p.recordingFileUrl(dir, "rec-2000 take #1.mp4"), "bytes=-3"),
        whole: (await get(p.recordingFileUrl(dir, "rec-2000 take #1.mp4"))).bytes.length,
        outside: (await get(p.convertFileSrc(secret))).status,
        escape: (await get(encodedWhole(`${dir}/../../secret.txt`))).status,
        link: (await get(p.recordingFileUrl(dir, "rec-2000.link.txt"))).status,
        absent: (await get(p.recordingFileUrl(dir, "rec-9.mp4"))).status,
      };
    },
    { dir, secret },
  );
  expect(result.url).toBe(
    `${program.host.origin}/asset/${dir.split("/").map(encodeURIComponent).join("/")}/rec-2000%20take%20%231.mp4`,
  );
  expect(result.middle).toEqual({ status: 206, range: "bytes 1000-1009/4096", bytes: [...bytes.subarray(1000, 1010)] });
  expect(result.tail).toEqual({ status: 206, range: "bytes 4093-4095/4096", bytes: [...bytes.subarray(4093)] });
  expect(result.whole).toBe(4096);
  expect(result.outside).toBe(403);
  expect(result.escape).toBe(403);
  expect(result.link).toBe(403);
  expect(result.absent).toBe(404);
});

test("capture sources and thumbnails come from the X display", async ({ open }) => {
  test.skip(!process.env.DISPLAY, "needs an X display (run inside scripts/desktop-session)");
  const page = await open("launcher");
  const result = await page.evaluate(async () => {
    const p = window.pelko;
    const monitors = await p.listMonitors();
    const first = monitors[0];
    const png = async (url: string) => {
      const image = await createImageBitmap(await (await fetch(url)).blob());
      return { width: image.width, height: image.height, prefix: url.slice(0, 22) };
    };
    return {
      monitors,
      windows: Array.isArray(await p.listWindows()),
      inputs: Array.isArray(await p.listAudioInputs()),
      screen: await png(await p.screenThumbnail(first, 360)),
      screenDefault: await png(await p.screenThumbnail({ x: first.x, y: first.y, width: 640, height: 320 })),
      gone: await p.windowRect(1).catch((e: unknown) => e),
    };
  });
  expect(result.monitors.length).toBeGreaterThan(0);
  expect(result.monitors[0]).toMatchObject({ index: 1, isPrimary: expect.any(Boolean), name: expect.any(String) });
  expect(result.windows && result.inputs).toBe(true);
  const first = result.monitors[0];
  expect(result.screen).toMatchObject({ width: 360, prefix: "data:image/png;base64," });
  expect(Math.abs(result.screen.height - (360 * first.height) / first.width)).toBeLessThanOrEqual(1);
  expect(result.screenDefault).toMatchObject({ width: 320, height: 160 });
  expect(typeof result.gone).toBe("string");
});
