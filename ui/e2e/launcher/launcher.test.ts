import { readFile, readdir } from "node:fs/promises";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, viewTest as test, type Program } from "../bridge-wrappers/fixture";
import { animatedWindow, expectedFrames, videoFrames } from "../support/recording";

// The launcher as the program serves it, recording the X server's screen and the browser's
// fake camera into a private recordings folder. A second page with the bridge plays the main
// window and reads the program's window states.

test.skip(!process.env.DISPLAY, "records the screen: run inside scripts/desktop-session");

interface Info {
  x: number;
  y: number;
  width: number;
  height: number;
  visible: boolean;
}

const info = (page: Page, label: string) => page.evaluate((label) => window.pelko.invoke<Info>("window:info", { label }), label);
const labels = (page: Page) => page.evaluate(() => window.pelko.invoke<string[]>("webview:list"));

async function recordingFiles(program: Program): Promise<string[]> {
  return (await readdir(program.home.recordings).catch(() => [] as string[])).sort();
}

// The video has about a frame for every turn of its frame rate (the window below keeps the
// screen changing), not just a file. Takes are made at 30 fps, which a busy machine keeps up.
async function expectFramesOf(program: Program, id: string) {
  const meta = JSON.parse(await readFile(join(program.home.recordings, `${id}.meta.json`), "utf8"));
  const frames = await videoFrames(join(program.home.recordings, `${id}.mp4`));
  const expected = expectedFrames(meta);
  expect(frames).toBeGreaterThanOrEqual(0.6 * expected);
  expect(frames).toBeLessThanOrEqual(1.1 * expected + 2);
}

let stopAnimation: (() => Promise<void>) | null = null;
test.beforeEach(async () => {
  stopAnimation = await animatedWindow();
});
test.afterEach(async () => {
  await stopAnimation?.();
});

test("a take with the webcam goes from Record to the studio with its clip beside it", async ({ open, program }) => {
  const main = await open("main", true);
  await main.evaluate(async () => {
    window.heard = [];
    await window.pelko.onRecorded((meta) => window.heard.push(meta));
  });
  const launcher = await open("launcher");
  await expect(launcher.locator(".pick-card").first()).toBeVisible();
  await launcher.getByRole("button", { name: "Webcam off" }).click();
  await expect(launcher.getByRole("button", { name: "Webcam on" })).toBeVisible();
  await launcher.locator(".dev-fps").getByRole("button", { name: "30" }).click();

  await launcher.getByRole("button", { name: "Record", exact: true }).click();
  await expect(launcher.locator(".pill-bar")).toBeVisible();
  const [monitor] = await main.evaluate(() => window.pelko.listMonitors());
  expect(await info(main, "launcher")).toMatchObject({
    width: 372,
    height: 60,
    x: monitor.workX + Math.round((monitor.workWidth - 372) / 2),
    y: monitor.workY + monitor.workHeight - 60 - 14,
  });
  expect(await info(main, "recborder")).toMatchObject({ x: monitor.x, y: monitor.y, width: monitor.width, visible: true });
  await expect(launcher.locator(".pill-cam")).toBeVisible();

  await expect(launcher.locator(".pill-time")).toHaveText("00:01", { timeout: 8000 });
  await launcher.getByRole("button", { name: "Stop", exact: true }).click();

  await expect.poll(() => main.evaluate(() => window.heard.length), { timeout: 10_000 }).toBe(1);
  const meta = (await main.evaluate(() => window.heard[0])) as {
    id: string;
    startedAtMs: number;
    captureKind: string;
    fps: number;
  };
  expect(meta.captureKind).toBe("monitor");
  expect(meta.fps).toBe(30);
  const id = meta.id;
  expect(await recordingFiles(program)).toEqual(
    expect.arrayContaining([`${id}.mp4`, `${id}.meta.json`, `${id}.mouse.json`, `${id}.webcam.json`, `${id}.webcam.webm`]),
  );
  await expectFramesOf(program, id);
  const clip = await readFile(join(program.home.recordings, `${id}.webcam.webm`));
  expect(clip.length).toBeGreaterThan(1000);
  expect(clip.subarray(0, 4).toString("hex")).toBe("1a45dfa3");
  const timing = JSON.parse(await readFile(join(program.home.recordings, `${id}.webcam.json`), "utf8"));
  expect(Object.keys(timing)).toEqual(["startEpochMs"]);
  // The camera is asked to start just before the screen; it reports its start a moment later.
  expect(Math.abs(timing.startEpochMs - meta.startedAtMs)).toBeLessThan(3000);

  await expect(launcher.locator(".launcher")).toBeVisible();
  expect(await info(main, "launcher")).toMatchObject({ visible: false, width: 448 });
  expect(await info(main, "main")).toMatchObject({ visible: true });
  expect(await labels(main)).not.toContain("recborder");
});

test("start over throws the first take away and records a fresh one", async ({ open, program }) => {
  const main = await open("main", true);
  const before = await recordingFiles(program);
  const launcher = await open("launcher");
  await expect(launcher.locator(".pick-card").first()).toBeVisible();
  await launcher.locator(".dev-fps").getByRole("button", { name: "30" }).click();
  await launcher.getByRole("button", { name: "Record", exact: true }).click();
  await expect(launcher.locator(".pill-time")).toHaveText("00:01", { timeout: 8000 });
  await launcher.getByRole("button", { name: "Start over" }).click();
  await expect(launcher.locator(".pill-time")).toHaveText("00:00");
  await expect(launcher.locator(".pill-time")).toHaveText("00:01", { timeout: 8000 });
  await launcher.getByRole("button", { name: "Stop", exact: true }).click();
  await expect(launcher.locator(".launcher")).toBeVisible({ timeout: 10_000 });

  const added = (await recordingFiles(program)).filter((name) => !before.includes(name));
  const videos = added.filter((name) => name.endsWith(".mp4"));
  expect(videos).toHaveLength(1);
  await expectFramesOf(program, videos[0].replace(/\.mp4$/, ""));
  expect(added.filter((name) => name.includes("webcam"))).toEqual([]);
  expect(await info(main, "main")).toMatchObject({ visible: true });
});

test("a drag in the picker becomes the launcher's area", async ({ open }) => {
  const main = await open("main", true);
  const launcher = await open("launcher");
  await launcher.getByRole("tab", { name: "Area" }).click();
  await launcher.getByRole("button", { name: "Record", exact: true }).click();
  await expect(launcher.getByText("Select an area first")).toBeVisible();

  await launcher.getByTitle("Drag on the screen to choose an area").click();
  await expect.poll(() => labels(main)).toContain("picker");
  expect(await info(main, "launcher")).toMatchObject({ visible: false });
  const picker = await open("picker");
  await expect(picker.locator(".picker")).toBeVisible();
  const ratio = await picker.evaluate(() => window.devicePixelRatio || 1);
  await picker.mouse.move(100, 100);
  await picker.mouse.down();
  await picker.mouse.move(400, 300);
  await picker.mouse.up();

  const size = `${Math.round(300 * ratio)}×${Math.round(200 * ratio)} · click to change`;
  await expect(launcher.getByText(size)).toBeVisible();
  await expect(launcher.getByTestId("area-region")).toBeVisible();
  await expect.poll(async () => (await info(main, "launcher")).visible).toBe(true);
});
